#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# command-line-test.sh <quorvane> <version>: the options as a user types them, against the
# program itself: help and the version without any display, an unknown option refused with
# nothing written, "--" before a name that begins with "-", and Qt's own options taken.
set -euo pipefail
program=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work" "$work/../runtime-$$"' EXIT
source "$(dirname "$0")/program-lib.sh"
cd "$work"
mkdir -m 0700 "$work/../runtime-$$" 2>/dev/null || true
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/../runtime-$$" SDL_AUDIODRIVER=dummy
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for option in --help -h; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$program" "$option") ||
    fail "$option exits with $?"
  for want in "Usage: quorvane" "--version" "Ctrl+R Run" "4610" ".config/Quorvane/quorvane.ini"; do
    grep -qF -- "$want" <<<"$out" || fail "$option does not mention $want"
  done
done
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version) || fail "--version exits with $?"
[ "$out" = "Quorvane $version.0" ] || [ "$out" = "Quorvane $version" ] ||
  fail "--version prints '$out'"

status=0
QT_QPA_PLATFORM=offscreen "$program" --bogus >out.log 2>err.log || status=$?
[ "$status" = 2 ] || fail "--bogus exits with $status"
[ "$(grep -c . err.log)" = 1 ] && grep -qF -- "--bogus" err.log ||
  fail "--bogus says: $(cat err.log)"
[ -z "$(ls -A | grep -v -e '^out.log$' -e '^err.log$')" ] || fail "--bogus wrote: $(ls -A)"
[ ! -e config ] || fail "--bogus made the settings folder"

# runs <args...>: the program with these arguments runs until SIGTERM, which saves its settings.
runs() {
  QT_QPA_PLATFORM=offscreen "$program" "$@" >run.log 2>&1 &
  local pid=$!
  wait_until_catching_term "$pid" || { fail "$* did not start: $(cat run.log)"; return; }
  kill -TERM "$pid"
  wait "$pid" || fail "$* exited with $?"
}
runs -- -x.ini
grep -q '^\[Times\]' -- -x.ini 2>/dev/null || fail "-- -x.ini did not save into -x.ini"
runs -platform offscreen -style Fusion qt.ini
grep -q '^\[Times\]' qt.ini 2>/dev/null || fail "Qt's options were not taken: $(ls -A)"
[ ! -e offscreen ] && [ ! -e Fusion ] || fail "a Qt option's value was taken for the settings"

[ "$failures" = 0 ] && echo "command line: all checks passed"
exit "$failures"
