#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lamero-capture.exe under Wine reaches a printer-port card at base 0xD010 through the
# stand-in InpOut library, found on PATH after the stand-in PCIDEBUG.DLL beside the
# program refuses (its status 1): for each test source it writes the same CSV as the
# Linux lamero-capture on its simulated board at 0x378, and the same trace once the
# registers are read at 0x378 and the wait for the transform is taken out of both
# (trace_compare). Without the library on PATH, or with its driver closed, the run ends
# with exit status 1 and a line that says why.
# Arguments: the Linux lamero-capture, the output folder, the stand-in InpOut library's
# folder, trace_compare.exe, then the Wine command and lamero-capture.exe.
set -euo pipefail
native=$1 out=$2 inpout=$3 compare=$4
shift 4
exe=${*: -1}
[ -x "$native" ] || { echo "missing $native: run scripts/setup first" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
windows() { local path; path=$(realpath -m "$1"); echo "Z:${path//\//\\}"; }
wine_run=("${@:1:$#-1}")
export LAMERO_PCIDEBUG_STATUS=1 LAMERO_INPOUT_BASE=D010
failed=0

for source in sine pwm triangle am fm noise; do
  WINEPATH=$(windows "$inpout") "$@" --port-base 0xD010 --source $source --frames 3 --trace \
    -o "$(windows "$out/wine-$source.csv")" >"$out/wine-$source.trace" 2>"$out/wine-$source.err" ||
    true
  if ! grep -q 'board found: Spartan3 with XCF' "$out/wine-$source.err"; then
    echo "--source $source: no board through InpOut at 0xD010" >&2
    cat "$out/wine-$source.err" >&2
    failed=1
    continue
  fi
  "$native" --simulate --source $source --frames 3 --trace -o "$out/linux-$source.csv" \
    >"$out/linux-$source.trace" 2>/dev/null
  if ! cmp "$out/wine-$source.csv" "$out/linux-$source.csv"; then
    echo "--source $source: the CSVs differ" >&2
    failed=1
  fi
  echo -n "--source $source: "
  "${wine_run[@]}" "$compare" "$(windows "$out/linux-$source.trace")" \
    "$(windows "$out/wine-$source.trace")" D010 || failed=1
done

# Each failure names InpOut's library and what to do, and no port is opened.
check() {
  local name=$1 says=$2 status=0
  shift 2
  env "$@" "${wine_run[@]}" "$exe" --port-base 0xD010 --source sine --frames 1 \
    >"$out/$name.csv" 2>"$out/$name.err" || status=$?
  if [ "$status" -eq 1 ] && grep -qF "$says" "$out/$name.err" &&
    grep -q 'no printer port could be opened' "$out/$name.err"; then
    echo "$name: $says"
  else
    echo "$name: status $status, expected 1 and '$says'" >&2
    cat "$out/$name.err" >&2
    failed=1
  fi
}
check missing "InpOut: no inpoutx64.dll (beside the program, in the system folder or on PATH)"
check closed "InpOut: inpoutx64.dll is loaded but its driver is not open" \
  WINEPATH="$(windows "$inpout")" LAMERO_INPOUT_DRIVER=closed
exit $failed
