#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# idle-bench.sh [options] [<quorvane> [<qtclock_same_work>]]: the idle cost of the clock mode beside
# the floor of our stack, a bare Qt program doing the same visible work (qtclock_same_work.cpp).
#
# Both run at once, each on an X server of its own (Xvfb, 1920 × 1080, with openbox), with no
# session or accessibility bus: the timer in "24 Hour Clock hh:mm:ss", running, the time in the
# title, 400-point digits in a maximised display window. Over each window of --seconds the script
# reads, for both processes in the same moment:
#   CPU       the run time of all threads (/proc/PID/task/*/schedstat, first field) over the
#             window, in % of one core;
#   memory    PSS and its anonymous part from /proc/PID/smaps_rollup at the end of the window;
#   wake-ups  voluntary context switches per second, per thread.
# It prints both figures and their ratio per window, then the median, lowest and highest ratio.
# Other load on the machine slows both alike: compare ratios taken in one run, not figures of
# different runs.
#
# Options: --seconds N (20), --rounds N (3), --warm-up N (5, seconds before the first window),
# --stay-on-top (also tick "Stay On Top Window", so the 100 ms stacking check has work to look at),
# --x-requests (both programs talk to their X server through xtrace, and each window also reports
# the X requests per second and the most frequent ones; the proxy slows the X traffic, so the CPU
# figures of such a run are not comparable with those of a run without it).
# Defaults for the programs: build/app/quorvane and build/bench/idle/qtclock_same_work.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=20 rounds=3 warmup=5 stay_on_top=0 x_requests=0
while [ $# -gt 0 ]; do
  case $1 in
  --seconds) seconds=$2; shift 2 ;;
  --rounds) rounds=$2; shift 2 ;;
  --warm-up) warmup=$2; shift 2 ;;
  --stay-on-top) stay_on_top=1; shift ;;
  --x-requests) x_requests=1; shift ;;
  -*) echo "unknown option $1" >&2; exit 2 ;;
  *) break ;;
  esac
done
program=${1:-$root/build/app/quorvane}
anchor=${2:-$root/build/bench/idle/qtclock_same_work}
tools=(Xvfb openbox xdotool xprop)
[ "$x_requests" = 1 ] && tools+=(xtrace)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
done
for exe in "$program" "$anchor"; do
  [ -x "$exe" ] || { echo "$exe is not built" >&2; exit 1; }
done

work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# start_desktop <name>: an X server with openbox; sets DISPLAY for what follows.
start_desktop() {
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/$1.display" 2>"$work/$1.xvfb.log" &
  pids+=($!)
  for _ in $(seq 200); do [ -s "$work/$1.display" ] && break; sleep 0.05; done
  [ -s "$work/$1.display" ] || { echo "Xvfb did not start" >&2; cat "$work/$1.xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(cat "$work/$1.display")"
  openbox --sm-disable >"$work/$1.openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "openbox did not start" >&2
  exit 1
}

# The same environment for both: no session bus (so no accessibility bus either, and no D-Bus
# tray), no sound card, the X11 platform.
export HOME=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY DESKTOP_SESSION XDG_CURRENT_DESKTOP

ini="$work/quorvane.ini"
printf '%s\r\n' '[Options]' 'Counter Mode=5' 'Font Size=400' 'Show Countdown In Title Bar=1' \
  "Stay On Top=$stay_on_top" '[Windows]' 'Display Visible=1' 'Display Maximised=1' >"$ini"

# launch <name> <command...>: starts the command on the current display, through xtrace with
# --x-requests (its log in $work/<name>.xt); sets launched_pid to the program's own process.
launch() {
  local name=$1; shift
  if [ "$x_requests" = 1 ]; then
    # A display number that no X server (nor another proxy) has taken.
    local fake=$((${DISPLAY#:} + 50))
    while [ -e "/tmp/.X11-unix/X$fake" ] || [ -e "/tmp/.X$fake-lock" ]; do fake=$((fake + 1)); done
    xtrace -n -d "$DISPLAY" -D ":$fake" -o "$work/$name.xt" -- "$@" >"$work/$name.log" 2>&1 &
    pids+=($!)
    local proxy=$! child=
    for _ in $(seq 100); do child=$(pgrep -P "$proxy" | head -n1 || true); [ -n "$child" ] && break; sleep 0.05; done
    [ -n "$child" ] || { echo "xtrace started no $name" >&2; exit 1; }
    launched_pid=$child
  else
    "$@" >"$work/$name.log" 2>&1 &
    launched_pid=$!
  fi
  pids+=($launched_pid)
}

start_desktop program
program_display=$DISPLAY
launch program "$program" "$ini"
program_pid=$launched_pid

start_desktop anchor
launch anchor "$anchor"
anchor_pid=$launched_pid

# Run the clock: Ctrl+R in one of the timer's windows (its keys work in both), then wait until the
# title shows the running time.
export DISPLAY=$program_display
window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | tail -n1 || true)
  [ -n "$window" ] && break
  kill -0 "$program_pid" 2>/dev/null || { cat "$work/program.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "the timer shows no window" >&2; exit 1; }
titles() { for w in $(xdotool search --pid "$program_pid" 2>/dev/null); do xdotool getwindowname "$w" 2>/dev/null || true; done; }
running=0
for _ in $(seq 60); do
  xdotool windowactivate --sync "$window" key ctrl+r 2>/dev/null || true
  first=$(titles | grep -E '^[0-9]{1,2}:[0-9]{2}:[0-9]{2}$' | head -n1 || true)
  sleep 1.1
  second=$(titles | grep -E '^[0-9]{1,2}:[0-9]{2}:[0-9]{2}$' | head -n1 || true)
  if [ -n "$first" ] && [ -n "$second" ] && [ "$first" != "$second" ]; then
    running=1
    break
  fi
done
[ "$running" = 1 ] || { echo "the clock does not run" >&2; exit 1; }

sleep "$warmup"

# snapshot <pid>: one line per thread: tid, run time in ns, voluntary switches, name.
snapshot() {
  local task
  for task in /proc/"$1"/task/*; do
    local run vol name
    read -r run _ <"$task/schedstat" 2>/dev/null || continue
    vol=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
    read -r name <"$task/comm" 2>/dev/null || continue
    echo "${task##*/} $run $vol $name"
  done
}
# memory <pid>: PSS and its anonymous part from smaps_rollup, in MB. The file-backed part moves with
# what else maps the same libraries and with which code pages the kernel keeps resident on a
# loaded machine; the anonymous part is the program's own heap, stacks and images.
memory() {
  awk '/^Pss:/ { p = $2 } /^Pss_Anon:/ { a = $2 }
    END { printf "PSS %.1f MB (anon %.1f MB)", p / 1024, a / 1024 }' "/proc/$1/smaps_rollup"
}

# report <before> <after> <seconds>: "cpu%" on the first line, then "wakeups/s tid name" lines.
report() {
  awk -v s="$3" '
    FNR == NR { run[$1] = $2; vol[$1] = $3; next }
    { n = $4; for (i = 5; i <= NF; i++) n = n " " $i
      total += $2 - run[$1]; w[$1] = ($3 - vol[$1]) / s; name[$1] = n }
    END { printf "%.3f\n", total / (s * 1e7)
          for (t in w) printf "%.1f %s %s\n", w[t], t, name[t] }' "$1" "$2"
}

# wakeup_line <report>: the threads by wake-ups, the busiest first.
wakeup_line() {
  tail -n +2 "$1" | sort -k1,1nr | awk '{ n = $3; for (i = 4; i <= NF; i++) n = n " " $i
    printf "%s%s %s", sep, n, $1; sep = ", " } END { print "" }'
}

# requests <name>: how many X requests the program has sent so far (with --x-requests).
requests() { grep -cE '^[0-9]+:<:[0-9a-f]+:' "$work/$1.xt" 2>/dev/null || echo 0; }
# request_kinds <name> <from line>: the most frequent requests after that line of the log.
request_kinds() {
  tail -n +"$2" "$work/$1.xt" | grep -E '^[0-9]+:<:[0-9a-f]+:' |
    sed -E 's/.*Request\([0-9,]+\): ([A-Za-z]+).*/\1/' | sort | uniq -c | sort -rn | head -n 5 |
    awk '{ printf "%s%s %s", sep, $2, $1; sep = ", " } END { print "" }'
}

echo "clock mode, 400 pt, maximised 1920 x 1080, openbox, stay on top $stay_on_top, ${seconds} s windows"
ratios=()
for round in $(seq "$rounds"); do
  snapshot "$program_pid" >"$work/p0"
  snapshot "$anchor_pid" >"$work/a0"
  if [ "$x_requests" = 1 ]; then
    pr0=$(requests program) ar0=$(requests anchor)
    pl0=$(wc -l <"$work/program.xt") al0=$(wc -l <"$work/anchor.xt")
  fi
  start=$(date +%s.%N)
  sleep "$seconds"
  snapshot "$program_pid" >"$work/p1"
  snapshot "$anchor_pid" >"$work/a1"
  took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
  report "$work/p0" "$work/p1" "$took" >"$work/p"
  report "$work/a0" "$work/a1" "$took" >"$work/a"
  pcpu=$(head -n1 "$work/p") acpu=$(head -n1 "$work/a")
  ratio=$(awk -v p="$pcpu" -v a="$acpu" 'BEGIN { printf "%.2f", (a > 0 ? p / a : 0) }')
  ratios+=("$ratio")
  printf 'round %d: quorvane %.2f %% CPU, %s | anchor %.2f %% CPU, %s | ratio x%s\n' \
    "$round" "$pcpu" "$(memory "$program_pid")" "$acpu" "$(memory "$anchor_pid")" "$ratio"
  echo "  wake-ups/s quorvane: $(wakeup_line "$work/p")"
  echo "  wake-ups/s anchor:   $(wakeup_line "$work/a")"
  if [ "$x_requests" = 1 ]; then
    pr1=$(requests program) ar1=$(requests anchor)
    awk -v p=$((pr1 - pr0)) -v a=$((ar1 - ar0)) -v s="$took" \
      'BEGIN { printf "  X requests/s quorvane %.1f | anchor %.1f\n", p / s, a / s }'
    echo "  X requests quorvane: $(request_kinds program $((pl0 + 1)))"
    echo "  X requests anchor:   $(request_kinds anchor $((al0 + 1)))"
  fi
done
printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END {
  printf "ratio: median x%s, lowest x%s, highest x%s over %d windows\n", r[int((NR + 1) / 2)], r[1], r[NR], NR }'
