#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Linux window's half of the cross check, on the X display it is given:
#   cross_check_linux.sh LAMERO FOLDER
# lamero --simulate --trace, driven through xdotool as a user would: the sine source,
# single shot (its key, S), Start; once the plot has changed and stays, the image's
# 600 x 550 pixels from the screen into FOLDER/linux-sine.ppm; the noise source, Start,
# FOLDER/linux-noise.ppm. Then the window closed as a window manager closes it
# (WM_DELETE_WINDOW), so that the program ends by itself and its trace,
# FOLDER/linux.trace, is complete.
set -uo pipefail
lamero=$1 folder=$2
unset QT_QPA_PLATFORM
# Settings of its own (the level unit, the full scale): none, as at a first start.
XDG_CONFIG_HOME="$folder/config" "$lamero" --simulate --trace >"$folder/linux.trace" 2>"$folder/linux.stderr" &
pid=$!
fail() {
  echo "cross_check_linux: $*" >&2
  kill "$pid" 2>/dev/null
  exit 1
}
wid=
for _ in $(seq 300); do
  wid=$(xdotool search --onlyvisible --name 'Version1.1' 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || fail "lamero ended before its window showed"
  sleep 0.1
done
[ -n "$wid" ] || fail "no window"
read -r x y < <(xwininfo -id "$wid" |
  awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
# Window-relative places from app/Unit1.ui: the image at (8, 8), the source group's
# items (the second, the last), Start.
capture() { import -window root -crop "600x550+$((x + 8))+$((y + 8))" -depth 8 "ppm:$1"; }
# Captures into $2 until it differs from $1, within 20 s.
changed() {
  for _ in $(seq 100); do
    capture "$2" || return 1
    cmp -s "$1" "$2" || return 0
    sleep 0.2
  done
  return 1
}
# The window painted: the axes on black.
for _ in $(seq 100); do
  capture "$folder/shown.ppm" || fail "no capture"
  [ "$(identify -format %k "$folder/shown.ppm")" -gt 1 ] && break
  sleep 0.2
done
xdotool mousemove --window "$wid" 626 319 click 1
xdotool windowfocus --sync "$wid"
xdotool key s
# Single shot shows its label on the plot at once.
changed "$folder/shown.ppm" "$folder/before.ppm" || fail "single shot did not show"
# Start; the single pass shows as a change of the plot from $1, then the plot is captured
# into $2 until two captures a moment apart agree.
pass() {
  xdotool mousemove --window "$wid" 640 164 click 1
  changed "$1" "$2" || fail "the plot did not change after Start"
  for _ in $(seq 50); do
    sleep 0.3
    capture "$folder/again.ppm"
    cmp -s "$folder/again.ppm" "$2" && break
    mv "$folder/again.ppm" "$2"
  done
}
pass "$folder/before.ppm" "$folder/linux-sine.ppm"
# Then the source group's last item, the noise source, and Start again.
xdotool mousemove --window "$wid" 626 425 click 1
pass "$folder/linux-sine.ppm" "$folder/linux-noise.ppm"
# WM_DELETE_WINDOW in a WM_PROTOCOLS client message, through Xlib (no window manager here).
python3 - "$wid" <<'PY' || fail "cannot send WM_DELETE_WINDOW"
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.POINTER(Event)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
window = int(sys.argv[1])
e = Event()
e.xclient.type = 33  # ClientMessage
e.xclient.window = window
e.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, window, 0, 0, ctypes.byref(e))
x.XFlush(display)
x.XCloseDisplay(display)
PY
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "lamero did not close"
wait "$pid" || fail "lamero ended with status $?"
