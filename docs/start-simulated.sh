# SPDX-License-Identifier: MIT
# Sourced by the screenshot scripts, with $build set to the build folder: starts lamero
# on the simulated board and sets $wid to its main window. The program ends with the
# script that sourced this.
"$build/app/lamero" --simulate >/dev/null &
lamero_pid=$!
trap 'kill $lamero_pid 2>/dev/null || true' EXIT
sleep 3
wid=$(xdotool search --name "Version1.1" | head -1)
