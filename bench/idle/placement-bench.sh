#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# placement-bench.sh [<PlacementBench> [rounds]]: runs the placement benchmark on an X server of
# its own (Xvfb, 1920 × 1080) with openbox, which frames each window some time after it is mapped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../../build/bench/idle/PlacementBench}
rounds=${2:-20}
source "$here/../../tests/xvfb-session.sh"
start_xvfb 1920x1080
start_openbox
export HOME=$work XDG_RUNTIME_DIR=$work
"$bench" "$rounds"
