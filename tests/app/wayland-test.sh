#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# wayland-test.sh <program>: in a Wayland session without XWayland (weston, headless) the program
# runs on Wayland, shows its two windows, says once what will not work there, and closes at
# SIGTERM with its settings saved.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
# shellcheck source=program-lib.sh
source "$here/program-lib.sh"
program=$(realpath "$1")
command -v weston >/dev/null || { echo "weston is missing: run scripts/setup.sh" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$1" >&2
  cat "$work/out.log" "$work/weston.log" >&2 2>/dev/null || true
  exit 1
}

# A private runtime folder and socket, so that parallel runs do not meet.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
weston --backend=headless-backend.so --socket=wayland-quorvane --idle-time=0 \
  >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  [ -S "$XDG_RUNTIME_DIR/wayland-quorvane" ] && break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/wayland-quorvane" ] || fail "weston did not open its socket"

unset DISPLAY QT_QPA_PLATFORM
# Qt's Wayland platform and libwayland-client leave blocks at exit, some from a plugin already
# unloaded that no suppression can name; the program's own leaks are looked for on X11.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
export WAYLAND_DISPLAY=wayland-quorvane
printf '[Windows]\r\nDisplay Visible=1\r\n' >"$work/quorvane.ini"
# The protocol log shows the windows the program asks the compositor for.
WAYLAND_DEBUG=1 "$program" "$work/quorvane.ini" >"$work/out.log" 2>&1 &
pid=$!
pids+=("$pid")
toplevels() { grep -c 'xdg_surface@[0-9]*\.get_toplevel' "$work/out.log" || true; }
for _ in $(seq 300); do
  [ "$(toplevels)" -ge 2 ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended on Wayland"
  sleep 0.1
done
[ "$(toplevels)" -ge 2 ] || fail "the control and the display window did not appear on Wayland"
wait_until_catching_term "$pid" || fail "the program does not take SIGTERM"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status at SIGTERM"
notices=$(grep -c '^quorvane: this Wayland session has no X11 display' "$work/out.log" || true)
[ "$notices" -eq 1 ] || fail "the Wayland notice came $notices times, not once"
grep -q '^Main Top=' "$work/quorvane.ini" || fail "no settings saved"
echo "ran on Wayland without XWayland, showed two windows, said so once, saved, closed with 0"
