#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Rewrites the screenshots of the spectrum features: lamero on the simulated board under
# a virtual X server, driven through its shortcuts with xdotool. Run from the repository
# root after a build (it takes about half a minute):
#   xvfb-run -a -s "-screen 0 1380x640x24" docs/make-feature-screenshots.sh [build folder]
#
#   docs/features.png            main window and waterfall: the sine sweep, then the
#                                A/D converter with peak hold and averaging, level label
#   docs/features-menu.png       the context menu of the spectrum
#   docs/features-waterfall.png  the waterfall window after a sweep of the sine source
set -euo pipefail
build=${1:-build}
source "$(dirname "$0")/start-simulated.sh"
xdotool windowmove "$wid" 0 0
sleep 0.5

# Window-relative positions from app/Unit1.ui: the source group's items, Start, the plot.
click() { xdotool mousemove --window "$wid" "$1" "$2" click "${3:-1}"; sleep 0.3; }
key() { xdotool mousemove --window "$wid" 300 300; xdotool windowfocus --sync "$wid"; xdotool key "$@"; sleep 0.3; }

# The waterfall beside the main window, then the sine source sweeping up one bin per
# frame (some 600 frames a second on the simulated board).
key w
sleep 1
wf=$(xdotool search --name "ウォーターフォール" | head -1)
xdotool windowmove "$wf" 760 0
xdotool windowsize "$wf" 600 420
click 626 319      # 正弦波
click 640 164      # Start
sleep 3
import -window "$wf" docs/features-waterfall.png

# The A/D converter with peak hold (10 dB/s decay) and averaging over 16 frames.
click 626 300      # AD変換値
key p
key alt+1
key ctrl+2
sleep 8

# The context menu, opened over the plot.
click 360 120 3
sleep 1
import -window root -crop 755x590+0+0 docs/features-menu.png
xdotool key Escape
sleep 0.5

# The level label over the 1250 Hz tone, then everything at once.
key l
xdotool mousemove --window "$wid" 185 140
sleep 2
import -window root -crop 1360x590+0+0 docs/features.png
