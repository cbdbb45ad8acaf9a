#!/usr/bin/env bash
# run-two-screens.sh <splitter> <program> [arguments...]: runs a widget test on a private X server
# cut into two screens, "HDMI-1" 1920 x 1080 at 0,0 and "DP-2" 1280 x 1024 at 1920,0, under the
# openbox window manager. The server's framebuffer reaches further right, to 4480 pixels, so a
# test can plug in a third screen there (with the splitter, QUORVANE_SCREEN_SPLITTER).
set -euo pipefail
splitter=$1
shift
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  exec 7>&- 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 4480x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS

# The monitors live as long as the splitter's connection: it runs until its input closes.
mkfifo "$work/splitter-in"
"$splitter" --take-output HDMI-1=1920x1080+0+0 DP-2=1280x1024+1920+0 \
  <"$work/splitter-in" >"$work/splitter.out" 2>&1 &
pids+=($!)
exec 7>"$work/splitter-in"
for _ in $(seq 200); do
  grep -q ready "$work/splitter.out" 2>/dev/null && break
  sleep 0.05
done
grep -q ready "$work/splitter.out" ||
  { echo "the screens were not split:" >&2; cat "$work/splitter.out" >&2; exit 1; }

# A config folder of its own: no autostart, no user settings from the machine.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
  { echo "openbox did not start:" >&2; cat "$work/openbox.log" >&2; exit 1; }

export QUORVANE_SCREEN_SPLITTER=$splitter
status=0
"$@" || status=$?
exit $status
