#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The users' installer, which cannot run here (32-bit code), checked by its contents: the
# zip's files, byte for byte, the programs being the PE32 ones for i386.
#   tests/package/nsis_contents.sh INSTALLER ZIP
set -euo pipefail
installer=$(realpath "$1")
zip=$(realpath "$2")
fail() { echo "nsis_contents: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && mkdir setup zip && 7z x -osetup "$installer" >/dev/null && unzip -q "$zip" -d zip)
rm -rf "$work/setup/\$PLUGINSDIR"
rm -f "$work/setup/uninstall.exe"
diff -r "$work/zip/lamero" "$work/setup" >/dev/null || fail "the installer's files differ from the zip's"
for program in lamero.exe lamero-capture.exe; do
  file "$work/setup/$program" | grep -q 'PE32 executable.*Intel 80386' ||
    fail "$program is not the 32-bit program"
done
echo "nsis_contents: the installer holds the zip's $(cd "$work/setup" && find . -type f | wc -l) files"
