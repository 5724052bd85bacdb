#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Rewrites the screenshots of the measurement panel, the markers and the zoom: lamero on
# the simulated board's A/D converter under a virtual X server, driven through its
# shortcuts with xdotool. Run from the repository root after a build:
#   xvfb-run -a -s "-screen 0 1024x768x24" docs/make-measure-screenshots.sh [build folder]
#
#   docs/measure-panel.png  the panel, M1 on the 1250 Hz tone and M2 on the 3125 Hz spur
#   docs/measure-zoom.png   the same zoomed in twice around M1 and to a 50 dB range
set -euo pipefail
build=${1:-build}
source "$(dirname "$0")/start-simulated.sh"
xdotool windowmove "$wid" 0 0
sleep 0.5

click() { xdotool mousemove --window "$wid" "$1" "$2" click "${3:-1}"; sleep 0.3; }
key() { xdotool mousemove --window "$wid" 300 300; xdotool windowfocus --sync "$wid"; xdotool key "$@"; sleep 0.3; }

click 640 164      # Start, on the A/D converter at 10 kHz
key m
key 1
key 2
xdotool mousemove --window "$wid" 700 500
sleep 2
import -window "$wid" docs/measure-panel.png

key z
key z
key v
xdotool mousemove --window "$wid" 700 500
sleep 2
import -window "$wid" docs/measure-zoom.png
