#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The same bytes from two builds: two clones of the repository's HEAD (what is committed, not
# the checkout's changes) in different paths, built one after the other by scripts/package.sh,
# the first with umask 022 on UTC's clock and the second with umask 002 on a clock 14 hours
# ahead (another date for most of the day), give identical .deb files. When they differ,
# diffoscope says how (or, without it, the packages' control fields, their listings and the
# files whose bytes differ). Usage: reproducible-build.sh [work-dir [jobs]]
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(realpath -m "${1:-build-reproducible}")
jobs=${2:-$(nproc)}
rm -rf "$work"
first=$work/first/tethrin
second=$work/the/second/checkout/of/tethrin

build() {  # checkout umask time-zone
  echo "== $(TZ=$3 date +'%F %T %Z') cloning and building in $1 with umask $2"
  (umask "$2" && export TZ=$3 && git clone -q --no-local . "$1" && cd "$1" \
    && scripts/package.sh "$1.out" "$jobs" >"$1.log" 2>&1) || { tail -30 "$1.log"; exit 1; }
}
build "$first" 022 UTC
build "$second" 002 Pacific/Kiritimati

differ=0
diff <(cd "$first.out" && ls ./*.deb) <(cd "$second.out" && ls ./*.deb) || differ=1
for deb in "$first.out"/*.deb; do
  name=$(basename "$deb") other=$second.out/$(basename "$deb")
  if cmp -s "$deb" "$other"; then
    echo "identical: $name $(sha256sum <"$deb" | cut -d' ' -f1)"
    continue
  fi
  differ=1
  echo "DIFFERENT: $name"
  if command -v diffoscope >/dev/null; then
    diffoscope "$deb" "$other" || true
  else
    diff <(dpkg-deb -I "$deb") <(dpkg-deb -I "$other") || true
    diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$other") || true
    dpkg-deb -R "$deb" "$work/a-$name" && dpkg-deb -R "$other" "$work/b-$name"
    diff -rq "$work/a-$name" "$work/b-$name" || true
  fi
done
[ $differ -eq 0 ]
