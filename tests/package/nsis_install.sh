#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the x86-64 test installer silently under Wine, in a copy of the Windows build's
# prefix, as a user would run the real one: the programs land in Program Files, the
# Start-menu entries exist, the installed lamero.exe --simulate shows its window under
# Xvfb; then the uninstaller removes everything the installer put there.
#   tests/package/nsis_install.sh INSTALLER WINEPREFIX
set -euo pipefail
installer=$(realpath "$1")
source_prefix=$(realpath "$2")
prefix=$(mktemp -d /tmp/lamero-nsis-prefix.XXXXXX)
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
fail() { echo "nsis_install: $*" >&2; exit 1; }
cp -a "$source_prefix/." "$prefix/"
rm -f "$prefix/.wine-run.lock"
# Wine's services inherit the first program's descriptors and live as long as the server:
# every output goes to a file, so that nothing waits on a pipe.
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
run() { env -u DISPLAY wine "$@" </dev/null >"$prefix/out.txt" 2>/dev/null; }

start=$(date +%s)
run "Z:${installer//\//\\}" /S
wineserver -w
dir="$prefix/drive_c/Program Files/lamero"
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/lamero"
for f in lamero.exe lamero-capture.exe uninstall.exe LICENSE.txt INSTALL.txt \
  third-party/fonts-ipafont.txt; do
  [ -f "$dir/$f" ] || fail "not installed: $f"
done
[ -f "$menu/lamero.lnk" ] || fail "no Start-menu entry for lamero"
[ -f "$menu/lamero (simulated board).lnk" ] || fail "no Start-menu entry for the simulated board"
run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\lamero' /v DisplayVersion
grep -q DisplayVersion "$prefix/out.txt" || fail "no uninstall entry in the registry"

# The installed program's window, found by its title, on a display of its own.
# The server makes its desktop on the display it starts with: a new one for this display.
wineserver -k 2>/dev/null || true
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  wine "C:\\Program Files\\lamero\\lamero.exe" --simulate </dev/null >/dev/null 2>&1 &
  for i in $(seq 300); do
    if xdotool search --onlyvisible --name Version >/dev/null 2>&1; then wineserver -k; exit 0; fi
    sleep 0.1
  done
  wineserver -k; exit 1' || fail "the installed lamero.exe --simulate showed no window"

run "C:\\Program Files\\lamero\\uninstall.exe" /S
wineserver -w
[ ! -e "$dir" ] || fail "left after uninstalling: $(cd "$dir" && find . | tr '\n' ' ')"
[ ! -e "$menu" ] || fail "the Start-menu folder is left after uninstalling"
if run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\lamero'; then
  fail "the uninstall entry is left in the registry"
fi
echo "nsis_install: all checks passed in $(($(date +%s) - start)) s"
