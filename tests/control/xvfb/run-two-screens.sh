#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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

source "$(dirname "$0")/../../xvfb-session.sh"
start_xvfb 4480x1080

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

start_openbox

export QUORVANE_SCREEN_SPLITTER=$splitter
status=0
"$@" || status=$?
exit $status
