#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Rewrites docs/screenshot-windows.png: lamero.exe of the Windows build under Wine on a
# virtual X server, the simulated board attached, the sine test source selected and
# Start pressed through xdotool. Run from the repository root after scripts/build-windows:
#   xvfb-run -a -s "-screen 0 1024x768x24" docs/make-windows-screenshot.sh [build folder]
set -euo pipefail
build=${1:-build-win64}
# The window tests' prefix, its server started anew on this display.
prefix=$(realpath "$build/wineprefix-window")
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
LAMERO_WINE_DISPLAY=$DISPLAY scripts/wine-run "$prefix" "$build/bin/lamero.exe" --simulate &
program=$!
trap 'kill $program 2>/dev/null; WINEPREFIX=$prefix wineserver -k 2>/dev/null || true' EXIT
wid=
for _ in $(seq 120); do
  wid=$(xdotool search --name 'Version1.1' 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.5
done
[ -n "$wid" ] || { echo "no lamero.exe window" >&2; exit 1; }
sleep 1
# Client positions from the layout: the second item of the source group, then Start.
# Wine draws the frame itself (Managed=N), so the X window holds the frame too.
read -r fx fy < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
width=$(xwininfo -id "$wid" | awk '/Width:/{print $NF}')
border=$(((width - 755) / 2))
caption=$(($(xwininfo -id "$wid" | awk '/Height:/{print $NF}') - 590 - border))
click() { xdotool mousemove $((fx + border + $1)) $((fy + caption + $2)) click 1; sleep 0.5; }
click 636 318
click 644 164
sleep 3
xdotool mousemove $((fx + border + 120)) $((fy + caption + 200))
sleep 1
import -window "$wid" docs/screenshot-windows.png
