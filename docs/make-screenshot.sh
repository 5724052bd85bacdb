#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Rewrites docs/screenshot.png: lamero on the simulated board under a virtual X server,
# the sine test source selected and Start pressed through xdotool, the pointer over the
# plot. Run from the repository root after a build:
#   xvfb-run -a -s "-screen 0 1024x768x24" docs/make-screenshot.sh [build folder]
set -euo pipefail
build=${1:-build}
source "$(dirname "$0")/start-simulated.sh"
# Window-relative positions from app/Unit1.ui: the second item of the source group,
# then the Start button.
xdotool mousemove --window "$wid" 626 319 click 1
sleep 0.5
xdotool mousemove --window "$wid" 640 164 click 1
sleep 3
xdotool mousemove --window "$wid" 120 200
sleep 1
import -window "$wid" docs/screenshot.png
