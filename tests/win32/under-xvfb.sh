#!/usr/bin/env bash
# Runs a Windows test program under Wine on a display of its own (Xvfb), with the path
# of the program it drives in Windows form: under-xvfb.sh WINE-RUN PREFIX TEST EXE.
set -euo pipefail
wine_run=$1 prefix=$2 test=$3 exe=$4
windows_path="Z:${exe//\//\\}"
# wine-run starts the server without a display; the test's own process gets this one.
exec xvfb-run -a -s "-screen 0 1024x768x24" \
  bash -c 'LAMERO_WINE_DISPLAY=$DISPLAY exec "$@"' bash "$wine_run" "$prefix" "$test" "$windows_path"
