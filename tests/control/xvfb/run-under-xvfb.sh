#!/usr/bin/env bash
# run-under-xvfb.sh [--openbox] <program> [arguments...]: runs a widget test on a private X server
# of its own with a notification-area host (trayer), for what the offscreen platform cannot show.
# With --openbox a real window manager frames and decorates the windows too. The test finds the
# tray host's process id in QUORVANE_TRAYER_PID, so that it can take the tray away.
set -euo pipefail
openbox=0
if [ "${1:-}" = --openbox ]; then
  openbox=1
  shift
fi
for tool in Xvfb trayer xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb
# No session bus: the tray icon embeds itself into trayer rather than asking a D-Bus host.
unset DBUS_SESSION_BUS_ADDRESS

if [ "$openbox" = 1 ]; then
  # A config folder of its own: no autostart, no user settings from the machine.
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  # The window manager is up once it names itself on the root window.
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
    { echo "openbox did not start:" >&2; cat "$work/openbox.log" >&2; exit 1; }
fi

trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true \
  >"$work/trayer.log" 2>&1 &
trayer_pid=$!
pids+=($trayer_pid)
export QUORVANE_TRAYER_PID=$trayer_pid

status=0
"$@" || status=$?
exit $status
