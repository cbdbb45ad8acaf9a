#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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

source "$(dirname "$0")/../../xvfb-session.sh"
start_xvfb 1280x1024
if [ "$openbox" = 1 ]; then start_openbox; fi

trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true \
  >"$work/trayer.log" 2>&1 &
trayer_pid=$!
pids+=($trayer_pid)
export QUORVANE_TRAYER_PID=$trayer_pid

status=0
"$@" || status=$?
exit $status
