#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Linux window and lamero.exe, the same user's actions on both, compared by
# cross_check_tests (cross_check_test.cpp):
#   cross_check.sh WINE-RUN PREFIX LINUX-LAMERO TEST LAMERO.EXE FOLDER
# First the Linux window on a display of its own, its trace and the image on its screen
# left in FOLDER (cross_check_linux.sh); then the test program, which runs lamero.exe,
# under Wine on another display, with the window prefix's server started for it and ended
# afterwards (Wine's desktop lives on the display its server was started with).
set -uo pipefail
wine_run=$1 prefix=$2 linux=$3 test=$4 exe=$5 folder=$6
here=$(dirname "$0")
if [ ! -x "$linux" ]; then
  echo "the Linux window is missing ('$linux'): run scripts/setup, then scripts/build-windows" >&2
  exit 1
fi
rm -rf "$folder"
mkdir -p "$folder"
xvfb-run -a -s "-screen 0 1024x768x24" bash "$here/cross_check_linux.sh" "$linux" "$folder" || exit 1
WINEPREFIX=$prefix wineserver -k 2>/dev/null
# shellcheck disable=SC2016  # $DISPLAY is the inner shell's, on xvfb-run's display
xvfb-run -a -s "-screen 0 1024x768x24" \
  bash -c 'LAMERO_WINE_DISPLAY=$DISPLAY exec "$@"' bash "$wine_run" "$prefix" "$test" \
  "Z:${exe//\//\\}" "Z:${folder//\//\\}"
status=$?
WINEPREFIX=$prefix wineserver -k 2>/dev/null
exit $status
