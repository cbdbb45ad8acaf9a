#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# clean-system-test.sh [package.deb]: tries the Debian package on a clean Debian 12 root, as a user
# who installs it with apt would. The root is made with debootstrap from the archive this machine's
# apt uses; the package (built from the `build` folder when none is named) is installed with
# `apt-get install ./…deb`, recommended packages included. Then, under Xvfb inside that root:
#   - the menu entry's Exec line, run as an ordinary user and as root, opens the control window and
#     after SIGTERM leaves the settings in ~/.config/Quorvane/quorvane.ini and nowhere else;
#   - `--help` and `--version` answer without a display and write nothing;
#   - a text file handed to the program is left byte for byte as it was;
#   - `apt-get purge` leaves no file of the program behind (a user's own settings stay in their home).
# Needs root (debootstrap, chroot, mounts) and Debian's archive. Prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
# shellcheck source=../tests/app/program-lib.sh
source tests/app/program-lib.sh

[ "$(id -u)" -eq 0 ] || { echo "clean-system-test: needs root" >&2; exit 1; }
if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
fi

work=$(mktemp -d /var/tmp/quorvane-clean.XXXXXX)
root="$work/root"
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  for m in dev/pts dev/shm dev sys proc; do
    mountpoint -q "$root/$m" 2>/dev/null && umount -l "$root/$m"
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "clean-system-test: $*" >&2; exit 1; }
step() { printf '[%4ds] %s\n' $((SECONDS - started)) "$*"; }

deb=${1:-}
if [ -z "$deb" ]; then
  step "building the package"
  bash scripts/setup.sh
  bash scripts/build.sh build >/dev/null
  mkdir "$work/out"
  cpack --config build/CPackConfig.cmake -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2; fail "cpack failed"; }
  debs=("$work"/out/quorvane_*.deb)
  deb=${debs[0]}
fi
[ -f "$deb" ] || fail "no package at $deb"
version=$(dpkg-deb -f "$deb" Version)

# The archive as this machine's apt knows it: the first Debian address of its sources.
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
           2>/dev/null | grep -oE 'https?://[^ ]+/debian/?( |$)' | head -1 | tr -d ' ' || true)
mirror=${mirror:-http://deb.debian.org/debian}
step "debootstrap bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || {
  tail -20 "$work/debootstrap.log" >&2; fail "debootstrap failed"; }
# The same sources as this machine (security updates included), so apt resolves what it would.
rm -f "$root/etc/apt/sources.list"
cp /etc/apt/sources.list "$root/etc/apt/" 2>/dev/null || true
mkdir -p "$root/etc/apt/sources.list.d"
cp /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/" \
  2>/dev/null || true
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount -t devpts -o newinstance devpts "$root/dev/pts" 2>/dev/null || true
mount -t tmpfs tmpfs "$root/dev/shm"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
# as <user> <home> <command>: a login-less shell of that user in the root, with the display.
as() {
  chroot --userspec="$1:$1" "$root" env -i PATH=/usr/bin:/bin HOME="$2" USER="$1" LANG=C.UTF-8 \
    DISPLAY=":$display" XDG_RUNTIME_DIR="$2/.run" sh -c "cd \"\$HOME\" && $3"
}

step "installing the package with apt"
in_root apt-get update -qq >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get update failed"; }
cp "$deb" "$root/tmp/"
debname=$(basename "$deb")
DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -qq "/tmp/$debname" \
  >>"$work/apt.log" 2>&1 || { tail -30 "$work/apt.log" >&2; fail "apt-get install failed"; }
rm "$root/tmp/$debname"
in_root dpkg -L quorvane >"$work/files"
# What the test itself needs: a display and a way to see its windows. Installed after the
# package so that they cannot have supplied anything the package forgot to depend on.
DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -qq --no-install-recommends \
  xvfb xauth x11-utils >>"$work/apt.log" 2>&1 || { tail -30 "$work/apt.log" >&2; fail "installing Xvfb failed"; }

exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/quorvane.desktop")
[ "$exec_line" = quorvane ] || fail "the menu entry's Exec line is '$exec_line'"

in_root useradd -m -s /bin/sh alice
for home in /root /home/alice; do mkdir -p "$root$home/.run" && chmod 700 "$root$home/.run"; done
in_root chown alice:alice /home/alice/.run
# The server picks a display number no other X server on this machine holds: the chroot has its
# own /tmp, but the abstract sockets the clients try first are shared with the whole machine, so a
# fixed number could reach (or be refused by) another server. It writes the number once it listens.
display=
chroot "$root" Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=$(tr -dc 0-9 <"$work/display")
[ -n "$display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }

# run_until_window <user> <home> <command> <window name>: starts the command, waits for a window
# of that name, sends SIGTERM and prints the program's exit status.
run_until_window() {
  as "$1" "$2" "exec $3" >"$work/run.log" 2>&1 &
  local pid=$! seen=
  for _ in $(seq 300); do
    if as "$1" "$2" "xwininfo -root -tree" 2>/dev/null | grep -q "\"$4\""; then seen=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$seen" ] || { cat "$work/run.log" >&2; fail "$1: no window \"$4\" after '$3'"; }
  # The program runs as the user inside the root: it is the quorvane whose root is that folder.
  local program= p
  for p in $(pgrep -x quorvane); do
    [ "$(readlink "/proc/$p/root")" = "$root" ] && program=$p
  done
  [ -n "$program" ] || fail "$1: the program is not running"
  wait_until_catching_term "$program" || fail "$1: the program does not take SIGTERM"
  kill -TERM "$program"
  local status=0
  wait "$pid" || status=$?
  echo "$status"
}

for who in alice root; do
  home=/home/alice; [ "$who" = root ] && home=/root
  step "$who: the menu entry's command"
  status=$(run_until_window "$who" "$home" "$exec_line" Quorvane)
  [ "$status" = 0 ] || { cat "$work/run.log" >&2; fail "$who: exit status $status after SIGTERM"; }
  [ -s "$root$home/.config/Quorvane/quorvane.ini" ] || fail "$who: no settings in $home/.config/Quorvane"
  grep -q '^\[Times\]' "$root$home/.config/Quorvane/quorvane.ini" || fail "$who: the settings have no [Times]"
  stray=$(find "$root/usr" "$root/etc" "$root$home" -name 'quorvane.ini' -not -path "*/.config/Quorvane/*")
  [ -z "$stray" ] || fail "$who: settings written elsewhere: $stray"
  ! grep -qi "could not" "$work/run.log" || { cat "$work/run.log" >&2; fail "$who: a complaint at exit"; }

  step "$who: --help, --version and an unknown option"
  rm -rf "$root$home/cwd" && mkdir "$root$home/cwd" && in_root chown "$who:$who" "$home/cwd"
  help=$(as "$who" "$home" "cd cwd && DISPLAY= quorvane --help") || fail "$who: --help failed"
  grep -q "Usage" <<<"$help" || fail "$who: --help printed no usage"
  as "$who" "$home" "cd cwd && DISPLAY= quorvane --version" | grep -qF "$version" ||
    fail "$who: --version does not say $version"
  rc=0; as "$who" "$home" "cd cwd && quorvane --bogus" 2>/dev/null || rc=$?
  [ "$rc" = 2 ] || fail "$who: --bogus ended with $rc, not 2"
  [ -z "$(ls -A "$root$home/cwd")" ] || fail "$who: the options wrote $(ls -A "$root$home/cwd")"
done

step "alice: a text file handed to the program"
printf 'Agenda\n09:00 Welcome\n\nNotes for the speaker.\n' >"$root/home/alice/notes.txt"
in_root chown alice:alice /home/alice/notes.txt
cp "$root/home/alice/notes.txt" "$work/notes.txt"
status=$(run_until_window alice /home/alice "quorvane notes.txt" Quorvane)
cmp -s "$work/notes.txt" "$root/home/alice/notes.txt" || fail "notes.txt was changed"
[ "$status" = 0 ] || fail "exit status $status with notes.txt"

step "purging the package"
DEBIAN_FRONTEND=noninteractive in_root apt-get purge -y -qq quorvane >>"$work/apt.log" 2>&1 ||
  { tail -20 "$work/apt.log" >&2; fail "apt-get purge failed"; }
left=$(while read -r f; do
         if [ -f "$root$f" ] || [ -L "$root$f" ]; then echo "$f"; fi
       done <"$work/files")
[ -z "$left" ] || fail "files of the package left after purge: $left"
# Nothing of the program's name outside the users' homes (their settings are theirs to keep).
named=$(find "$root" -xdev \( -path "$root/proc" -o -path "$root/sys" -o -path "$root/dev" \
          -o -path "$root/home" -o -path "$root/root" \) -prune -o -iname '*quorvane*' -print)
[ -z "$named" ] || fail "left after purge: $named"

step "passed: $debname on a clean Debian 12 root"
