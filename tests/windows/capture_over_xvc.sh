#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lamero-capture.exe under Wine reaches the board over the XVC cable (TcpLink on
# Winsock 2): against the Linux build's lamero-simboard --xvc it writes the same CSV as
# the Linux lamero-capture on its simulated board, and a refused connection is a
# failure that says so.
# Arguments: the simboard program, the Linux lamero-capture, the output folder, then
# the Wine command and the .exe.
set -euo pipefail
simboard=$1 native=$2 out=$3
shift 3
for program in "$simboard" "$native"; do
  [ -x "$program" ] || { echo "missing $program: run scripts/setup first" >&2; exit 1; }
done
mkdir -p "$out"
"$simboard" --xvc --port 0 >"$out/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  address=$(grep -o '127\.0\.0\.1:[0-9]*' "$out/server.log" || true)
  [ -n "$address" ] && break
  sleep 0.1
done
[ -n "$address" ] || { echo "lamero-simboard did not start" >&2; cat "$out/server.log" >&2; exit 1; }

"$@" --cable "xvc://$address" --source fm --frames 3 >"$out/wine.csv" 2>"$out/wine.err"
grep -q 'board found: Spartan3 with XCF' "$out/wine.err"
"$native" --simulate --source fm --frames 3 >"$out/linux.csv" 2>/dev/null
cmp "$out/wine.csv" "$out/linux.csv"

status=0
"$@" --cable xvc://127.0.0.1:1 --source sine >/dev/null 2>"$out/refused.err" || status=$?
[ "$status" -eq 1 ] || { echo "a refused connection gave status $status" >&2; exit 1; }
grep -q 'XVC cable 127.0.0.1:1: connect' "$out/refused.err"
echo "over XVC at $address: $(wc -c <"$out/wine.csv") bytes, the same as the Linux build"
