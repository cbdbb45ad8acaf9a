#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# run-with-openbox.sh <program> [arguments...]: runs a widget test on a private X server of its
# own managed by openbox, for what only a real window manager shows (stacking, frames).
set -euo pipefail
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
done
source "$(dirname "$0")/../../xvfb-session.sh"
start_xvfb 1280x1024
start_openbox

status=0
"$@" || status=$?
exit $status
