#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# fanout.sh [options] [<build folder>]: the remote's fan-out beside the floor of a Node.js stack.
#
# The timer (<build>/app/quorvane, headless on the offscreen platform) counts down at a 100 ms
# interval with its remote on, so that every tick sends one change message to every WebSocket
# viewer. Beside it a Node.js `ws` server (node/ws_floor.js) sends a message of the same mean size
# at the same rate. In each round, one after the other:
#   idle      both processes without viewers, their CPU over the same window;
#   timer     200 viewers (node/ws_viewers.js) on the timer;
#   floor     the same 200 viewers on the Node server.
# CPU is the run time of all threads (/proc/PID/task/*/schedstat) in % of one core; each
# program's CPU without viewers, from the round's idle window, is taken off its figure with viewers.
# Memory per viewer is the growth of the server's resident set with the viewers connected; the
# first round's figure is the one to read, as later viewers reuse memory earlier ones freed. The
# viewers check the sequence numbers of the changes: every viewer must get every change.
# Other load on the machine slows both alike: compare the ratios of one run, not figures of
# different runs.
#
# Options: --viewers N (200), --seconds N (20, each window with viewers), --idle-seconds N (10),
# --rounds N (3). Needs node, and `npm ci` run once in bench/remote/node (the `ws` package).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
viewers=200 seconds=20 idle_seconds=10 rounds=3 interval=100
while [ $# -gt 0 ]; do
  case $1 in
  --viewers) viewers=$2; shift 2 ;;
  --seconds) seconds=$2; shift 2 ;;
  --idle-seconds) idle_seconds=$2; shift 2 ;;
  --rounds) rounds=$2; shift 2 ;;
  -*) echo "unknown option $1" >&2; exit 2 ;;
  *) break ;;
  esac
done
build=${1:-$root/build}
program=$build/app/quorvane
node_dir=$here/node
[ -x "$program" ] || { echo "$program is not built" >&2; exit 1; }
command -v node >/dev/null || { echo "node is missing" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is missing" >&2; exit 1; }
[ -d "$node_dir/node_modules/ws" ] || { echo "run npm ci in $node_dir first" >&2; exit 1; }

work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A port nobody listens on: the kernel picks it, and it is free again as the probe closes.
free_port() {
  node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => {
    console.log(s.address().port); s.close(); });'
}

# cpu_seconds <pid>: the run time of all the process's threads so far.
cpu_seconds() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%.6f", t / 1e9 }'
}

# The timer: no session bus, no sound card, no screen. Its settings count down from ten hours at a
# 100 ms interval (ten changes a second) with the remote on, local only, OSC off.
export HOME=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
port=$(free_port)
printf '%s\r\n' '[Times]' "Counter Interval=$interval" 'Start Time=36000' '[Options]' \
  'Counter Mode=0' '[Remote]' 'Enabled=1' "Port=$port" 'Listen=Local' 'OSC=0' >"$work/quorvane.ini"
"$program" "$work/quorvane.ini" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

state() { curl -sf "http://127.0.0.1:$port/api/state" 2>/dev/null || true; }
for _ in $(seq 300); do
  state | grep -q '"seq"' && break
  kill -0 "$program_pid" 2>/dev/null || { cat "$work/program.log" >&2; exit 1; }
  sleep 0.1
done
curl -sf -X POST -H 'Content-Type: application/json' -d '{}' \
  "http://127.0.0.1:$port/api/run" >/dev/null || { echo "the timer did not take Run" >&2; exit 1; }
state | grep -q '"state":"running"' || { echo "the timer does not count" >&2; exit 1; }

# The size of the timer's change message, for the floor's messages: a few viewers for a moment.
probe=$(node "$node_dir/ws_viewers.js" "ws://127.0.0.1:$port/ws" 2 "$program_pid" 2)
bytes=$(sed -n 's/.*"avg_bytes":\([0-9]*\).*/\1/p' <<<"$probe")
[ -n "$bytes" ] && [ "$bytes" -gt 0 ] || { echo "no change messages: $probe" >&2; exit 1; }

floor_port=$(free_port)
node "$node_dir/ws_floor.js" "$floor_port" "$interval" "$bytes" >"$work/floor.log" 2>&1 &
floor_pid=$!
pids+=($floor_pid)
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$floor_port") 2>/dev/null && break
  sleep 0.1
done
sleep 2

# field <json> <name>: one number from a line of ws_viewers.js.
field() { sed -n "s/.*\"$2\":\([-0-9.]*\).*/\1/p" <<<"$1"; }

echo "fan-out: $viewers viewers, a change every $interval ms, $bytes bytes a message, ${seconds} s windows"
ratios=()
for round in $(seq "$rounds"); do
  p0=$(cpu_seconds "$program_pid") f0=$(cpu_seconds "$floor_pid") start=$(date +%s.%N)
  sleep "$idle_seconds"
  p1=$(cpu_seconds "$program_pid") f1=$(cpu_seconds "$floor_pid") end=$(date +%s.%N)
  read -r p_idle f_idle < <(awk -v a="$p0" -v b="$p1" -v c="$f0" -v d="$f1" -v s="$start" -v e="$end" \
    'BEGIN { printf "%.2f %.2f\n", 100 * (b - a) / (e - s), 100 * (d - c) / (e - s) }')

  timer=$(node "$node_dir/ws_viewers.js" "ws://127.0.0.1:$port/ws" "$viewers" "$program_pid" "$seconds")
  floor=$(node "$node_dir/ws_viewers.js" "ws://127.0.0.1:$floor_port" "$viewers" "$floor_pid" "$seconds")

  p_cpu=$(field "$timer" cpu_pct) f_cpu=$(field "$floor" cpu_pct)
  read -r p_net f_net ratio < <(awk -v p="$p_cpu" -v pi="$p_idle" -v f="$f_cpu" -v fi="$f_idle" \
    'BEGIN { pn = p - pi; fn = f - fi; printf "%.2f %.2f %.2f\n", pn, fn, (fn > 0 ? pn / fn : 0) }')
  ratios+=("$ratio")
  for side in timer floor; do
    line=${!side}
    all=$(field "$line" viewers_with_every_change) ordered=$(field "$line" viewers_in_order)
    printf '  %-5s %s\n' "$side" "$line" >>"$work/detail"
    verdict="every viewer got every change"
    [ "$all" = "$viewers" ] || verdict="only $all of $viewers viewers got every change (missed $(field "$line" missed), behind $(field "$line" behind))"
    [ "$ordered" = "$viewers" ] || verdict="$verdict; $((viewers - ordered)) got changes out of order or before the full state"
    eval "${side}_verdict=\$verdict"
  done
  printf 'round %d: timer %.2f %% CPU (%.2f with viewers, %.2f idle), %s KiB per viewer, %s changes/s per viewer, %s\n' \
    "$round" "$p_net" "$p_cpu" "$p_idle" "$(field "$timer" rss_kib_delta_per_viewer)" \
    "$(field "$timer" changes_per_viewer_per_s)" "$timer_verdict"
  printf '         floor %.2f %% CPU (%.2f with viewers, %.2f idle), %s KiB per viewer, %s changes/s per viewer, %s\n' \
    "$f_net" "$f_cpu" "$f_idle" "$(field "$floor" rss_kib_delta_per_viewer)" \
    "$(field "$floor" changes_per_viewer_per_s)" "$floor_verdict"
  printf '         ratio timer / floor x%s\n' "$ratio"
done
printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END {
  printf "ratio: median x%s, lowest x%s, highest x%s over %d rounds\n", r[int((NR + 1) / 2)], r[1], r[NR], NR }'
echo "viewers' own lines:"
cat "$work/detail"
