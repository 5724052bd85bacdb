#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian package with apt as a user would, checks what the user gets, then
# removes it and checks that none of its files is left:
#   lamero --version and man -w answer for every program, lamero-capture writes frames,
#   lamero --simulate shows its window under Xvfb (found by its title), and the menu
#   entry and the metainfo validate.
#   tests/package/deb_install.sh DEB             on this machine (CI's is a fresh one)
#   tests/package/deb_install.sh DEB --root DIR  in a copy of DIR, a clean Debian 12 root;
#                                                a DIR not there yet is made first by
#                                                scripts/make-debian-root (debootstrap),
#                                                and kept for the next run
# Needs root (apt, chroot). On this machine it refuses when lamero is installed already.
set -euo pipefail
deb=$(realpath "$1")
version=$(dpkg-deb -f "$deb" Version)
fail() { echo "deb_install: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (apt-get install, chroot)"

root=
if [ "${2:-}" = --root ]; then
  "$(dirname "$0")/../../scripts/make-debian-root" "$3"
  root=$(mktemp -d /tmp/lamero-deb-root.XXXXXX)
  cp -a "$3/." "$root/"
  mount -t proc proc "$root/proc"
  trap 'umount "$root/proc"; rm -rf "$root"' EXIT
elif dpkg-query -W -f='${Status}' lamero 2>/dev/null | grep -q "install ok installed"; then
  fail "lamero is installed on this machine already; remove it first, or use --root"
fi
# Everything runs in a fresh login's environment: the suite's own settings (its
# QT_QPA_PLATFORM=offscreen above all) must not reach the installed programs.
in_root() {
  local clean=(env -i LANG=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root)
  if [ -n "$root" ]; then
    chroot "$root" "${clean[@]}" "$@"
  else
    "${clean[@]}" "$@"
  fi
}
apt_get() { in_root env DEBIAN_FRONTEND=noninteractive apt-get -y -qq "$@" >/dev/null; }
tmp=$(in_root mktemp -d)

start=$(date +%s)
cp "$deb" "$root$tmp/"
apt_get install "$tmp/$(basename "$deb")"
# The tools the checks use, none of which lamero needs.
apt_get install --no-install-recommends man-db xvfb xauth xdotool
echo "deb_install: installed in $(($(date +%s) - start)) s"

in_root lamero --version | grep -qx "lamero $version" || fail "lamero --version"
for program in lamero lamero-capture lamero-simboard lamero-rtlboard lamero-make-bit; do
  in_root man -w "$program" | grep -q "/usr/share/man/man1/$program.1.gz" ||
    fail "man -w $program"
done
in_root sh -c "cd $tmp && lamero-capture --simulate --frames 2 -o frames.csv"
rows=$(wc -l <"$root$tmp/frames.csv")
[ "$rows" -eq $((1 + 2 * 256)) ] || fail "lamero-capture wrote $rows lines, not 513"
# The window, found by its title, on the simulated board.
in_root xvfb-run -a sh -c 'lamero --simulate & pid=$!
  for i in $(seq 300); do
    if xdotool search --onlyvisible --name "Version" >/dev/null 2>&1; then kill $pid; exit 0; fi
    sleep 0.1
  done
  kill $pid; exit 1' || fail "the window of lamero --simulate did not show"
desktop-file-validate "$root/usr/share/applications/lamero.desktop"
appstreamcli validate --no-net --pedantic "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null

# Every file the package installed goes with it; so do the folders it alone had.
in_root dpkg-query -L lamero >"$root$tmp/files"
apt_get purge lamero
left=()
while read -r path; do
  [ -e "$root$path" ] || continue
  if [ -d "$root$path" ] && in_root dpkg-query -S "$path" >/dev/null 2>&1; then continue; fi
  left+=("$path")
done <"$root$tmp/files"
rm -rf "$root$tmp"
((${#left[@]} == 0)) || fail "left after removal: ${left[*]}"
echo "deb_install: all checks passed in $(($(date +%s) - start)) s"
