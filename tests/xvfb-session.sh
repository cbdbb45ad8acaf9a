# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the test runners that need a real X server: a private Xvfb of its own and, when asked,
# the openbox window manager on it. Everything started here is ended, and the work folder removed,
# when the runner exits.
work=$(mktemp -d)
pids=()
xvfb_session_end() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap xvfb_session_end EXIT

# start_xvfb <width>x<height>: the server picks a free display number and writes it to descriptor 3.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(cat "$work/display")"
  export QT_QPA_PLATFORM=xcb
  # No session bus: a tray icon embeds itself into an X tray host rather than asking D-Bus.
  unset DBUS_SESSION_BUS_ADDRESS
}

start_openbox() {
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
}
