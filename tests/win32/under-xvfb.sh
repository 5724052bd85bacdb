#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows test program under Wine on a display of its own (Xvfb), with the path
# of the program it drives in Windows form: under-xvfb.sh WINE-RUN PREFIX TEST EXE.
# The prefix's server is started for this display and ended afterwards: Wine's desktop
# lives on the display its server was started with, and this one goes with the test.
set -uo pipefail
wine_run=$1 prefix=$2 test=$3 exe=$4
windows_path="Z:${exe//\//\\}"
WINEPREFIX=$prefix wineserver -k 2>/dev/null
xvfb-run -a -s "-screen 0 1024x768x24" \
  bash -c 'LAMERO_WINE_DISPLAY=$DISPLAY exec "$@"' bash "$wine_run" "$prefix" "$test" "$windows_path"
status=$?
WINEPREFIX=$prefix wineserver -k 2>/dev/null
exit $status
