#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian source package of the checkout as it is (changes not yet committed included): the
# upstream tarball of its files without debian/, and dpkg-source's .dsc and debian tarball, in
# <out-dir>, with the unpacked tree beside them as tethrin-<version>. Every file's time is the
# changelog's and every mode is normalised, so that the tarballs do not depend on when or with
# which umask the checkout was made. Needs dpkg-dev and git.
# Usage: source-package.sh <out-dir>; prints the unpacked tree's path.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "$1")
version=$(dpkg-parsechangelog -SVersion)
upstream=${version%-*}
epoch=$(dpkg-parsechangelog -STimestamp)
tree=$out/tethrin-$upstream

rm -rf "$tree" "$out/tethrin_$upstream".orig.tar.* "$out/tethrin_$version"{.dsc,.debian.tar.*,_source.*}
mkdir -p "$tree"
git ls-files -z --cached --others --exclude-standard \
  | while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done \
  | tar --null -T - -cf - | tar -xf - -C "$tree"
chmod -R u+rw,go=rX "$tree"
tar -C "$out" --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
  --exclude="tethrin-$upstream/debian" -cf - "tethrin-$upstream" \
  | xz -6 -T1 >"$out/tethrin_$upstream.orig.tar.xz"
# Only the source: no clean (which would need the build's packages) and no build.
(cd "$tree" && dpkg-buildpackage -S -nc -d -us -uc >"$out/source.log" 2>&1) \
  || { cat "$out/source.log" >&2; exit 1; }
echo "$tree"
