#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lamero-capture.exe finds PCIDEBUG.DLL where the system's safe search looks besides the
# program's folder: in a folder on PATH, in the Windows folder and in the system folder.
# The program sits in a folder without the library and starts from an empty folder, so
# the board is found only through the place under test. The library goes into a copy of
# the build's prefix, where no other test looks; PATH reaches this process alone.
# Arguments: wine-run, the build's prefix, the output folder, the .exe, the .DLL.
set -euo pipefail
wine_run=$1 prefix=$2 out=$3 exe=$4 dll=$5
copy=$out/prefix
stop_copy() { WINEPREFIX=$copy wineserver -k >/dev/null 2>&1 || true; }

[ -f "$prefix/system.reg" ] || { echo "no Wine prefix at $prefix: run scripts/build-windows" >&2; exit 1; }
[ -d "$copy" ] && stop_copy
rm -rf "$out"
mkdir -p "$out/program" "$out/current" "$out/onpath"
cp "$exe" "$out/program/"
# The Windows folder's files are linked, not copied (687 MB); nothing here writes to
# them. The registry is copied: Wine rewrites a linked registry file in place.
mkdir -p "$copy/drive_c"
for item in "$prefix"/* "$prefix/.update-timestamp" "$prefix"/drive_c/*; do
  case $item in
    "$prefix/drive_c") ;;
    "$prefix/drive_c/windows") cp -al "$item" "$copy/drive_c/" ;;
    *) cp -a "$item" "$copy/${item#"$prefix"/}" ;;
  esac
done
trap stop_copy EXIT

windows=$copy/drive_c/windows
failed=0
# Each case: its name, then a folder for PATH (a Windows path; Wine puts WINEPATH in
# front of the PATH of this process alone).
check() {
  local name=$1 status=0
  (cd "$out/current" && WINEPATH=${2:-} "$wine_run" "$copy" "$out/program/$(basename "$exe")" \
    --source sine --frames 1 >"$out/$name.csv" 2>"$out/$name.err") || status=$?
  if [ "$status" -eq 0 ] && grep -q 'board found' "$out/$name.err" && grep -q '^frame,bin' "$out/$name.csv"; then
    echo "library on $name: found"
  else
    echo "library on $name: not found (status $status)" >&2
    cat "$out/$name.err" >&2
    failed=1
  fi
}
cp "$dll" "$out/onpath/"
onpath=$(realpath "$out/onpath")
check PATH "Z:${onpath//\//\\}"
rm "$out/onpath/$(basename "$dll")"
cp "$dll" "$windows/"
check "the Windows folder"
rm "$windows/$(basename "$dll")"
cp "$dll" "$windows/system32/"
check "the system folder"
exit $failed
