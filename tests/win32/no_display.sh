#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lamero.exe where no window can be made (Wine without a display): it says so on standard
# error and ends with exit code 1, rather than waiting in a message loop with no window.
# no_display.sh WINE-RUN PREFIX LAMERO.EXE (a prefix whose server has no display).
set -uo pipefail
wine_run=$1 prefix=$2 exe=$3
err=$(mktemp)
trap 'rm -f "$err"' EXIT
timeout 60 "$wine_run" "$prefix" "$exe" --simulate </dev/null >/dev/null 2>"$err"
status=$?
want='lamero: メインウィンドウを作成できません'
if [ "$status" -ne 1 ] || ! grep -Fq "$want" "$err"; then
  echo "no_display.sh: exit status $status (1 expected; 124: still running after 60 s)," \
    "standard error:" >&2
  cat "$err" >&2
  exit 1
fi
echo "no_display.sh: exit status 1 and: $(head -n 1 "$err")"
