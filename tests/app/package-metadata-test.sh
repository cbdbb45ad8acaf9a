#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# package-metadata-test.sh <build folder> <source folder> <version> [sanitizers]: builds the Debian package
# and checks it with the tools Debian uses: lintian, desktop-file-validate, appstreamcli.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
# shellcheck source=program-lib.sh
source "$here/program-lib.sh"
build=$(realpath "$1")
source_dir=$(realpath "$2")
version=$3
# A sanitizer build is not hardened (the sanitizers and the checked buffer functions do not mix).
sanitized=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"
deb=$(make_package "$build" "$work/out")
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "the package is not $version" >&2; exit 1; }
dpkg -x "$deb" "$work/root"

desktop-file-validate "$work/root/usr/share/applications/quorvane.desktop"

metainfo=("$work"/root/usr/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || { echo "no metainfo in the package" >&2; exit 1; }
appstreamcli validate --no-net --explain "${metainfo[0]}"
grep -q "<release version=\"$version\"" "${metainfo[0]}" || {
  echo "the metainfo's release is not $version" >&2; exit 1; }
# The licence, as the metainfo, the copyright file and the repository state it; no address
# that the project does not have.
grep -q "<project_license>GPL-3.0-or-later</project_license>" "${metainfo[0]}" || {
  echo "the metainfo states no GPL-3.0-or-later" >&2; exit 1; }
copyright="$work/root/usr/share/doc/quorvane/copyright"
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$copyright" &&
  grep -q "^License: GPL-3.0-or-later" "$copyright" ||
  { echo "the copyright file is not machine-readable GPL-3.0-or-later" >&2; exit 1; }
cmp -s "$source_dir/LICENSE" /usr/share/common-licenses/GPL-3 || { echo "LICENSE is not the GPL 3" >&2; exit 1; }
# Every source file states its licence in its first lines (after a shebang or doctype), so a
# file copied out of the tree still carries it.
unmarked=$(cd "$source_dir" &&
  find . \( -name build\* -o -name node_modules -o -name .git \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.hpp' -o -name '*.js' -o -name '*.sh' -o -name '*.cmake' \
       -o -name CMakeLists.txt -o -name '*.html' \) -print |
  while read -r f; do head -3 "$f" | grep -q "SPDX-License-Identifier: GPL-3.0-or-later" || echo "$f"; done)
[ -z "$unmarked" ] || { echo "source files without the SPDX line:" >&2; echo "$unmarked" >&2; exit 1; }
contact=$(sed -n 's/.*<\(.*@.*\)>.*/\1/p' <<<"$(dpkg-deb -f "$deb" Maintainer)")
grep -q "$contact" "$copyright" || { echo "the copyright file's contact is not $contact" >&2; exit 1; }
grep -rq "$contact" "$source_dir/CMakeLists.txt" || { echo "$contact is not the project's contact" >&2; exit 1; }
! grep -q "<url\|<image" "${metainfo[0]}" || { echo "the metainfo names an address" >&2; exit 1; }
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || { echo "the package names a homepage" >&2; exit 1; }

# The manual page's sections.
manual=$(zcat "$work/root/usr/share/man/man1/quorvane.1.gz")
for section in NAME SYNOPSIS OPTIONS KEYS "REMOTE CONTROL" FILES "EXIT STATUS" "SEE ALSO"; do
  grep -q "^\.SH \"\?$section\"\?\$" <<<"$manual" || { echo "no $section in the manual page" >&2; exit 1; }
done

# The program as Debian hardens it, and with no run path of its own.
binary="$work/root/usr/bin/quorvane"
if [ -z "$sanitized" ]; then
  # Debian's own checker: position-independent, stack protector, checked buffer functions,
  # read-only relocations, bound at start. It fails on any "no". Control-flow protection is
  # left out: the program's own code is built with it, but Debian 12's C start files (Scrt1.o,
  # crti.o, crtn.o) carry no IBT/SHSTK mark, so the linker rightly leaves the executable
  # unmarked, as it leaves every program of Debian 12 (/usr/bin/ls included).
  hardening-check --nocfprotection "$binary" || { echo "hardening-check says no" >&2; exit 1; }
  dynamic=$(readelf -d "$binary")
  ! grep -q "RPATH\|RUNPATH" <<<"$dynamic" || { echo "a run path: $(grep PATH <<<"$dynamic")" >&2; exit 1; }
fi
[[ "$(dpkg-deb -f "$deb" Recommends)" == *fonts-liberation* ]] || {
  echo "fonts-liberation is not recommended" >&2; exit 1; }

# Lintian fails on errors; its warnings are printed for the reader. No hardening tag at all.
lintian --fail-on error --display-info "$deb"
if [ -z "$sanitized" ]; then
  tags=$(lintian --pedantic -I "$deb" 2>&1 || true)
  ! grep -q "hardening" <<<"$tags" || { echo "lintian: $(grep hardening <<<"$tags")" >&2; exit 1; }
fi
echo "$(basename "$deb"): lintian, desktop-file-validate and appstreamcli pass"
