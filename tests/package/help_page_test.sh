#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program finds its help page where the Help command opens it: installed, in its own help
# folder beside its bin folder (share/tethrin/help, wherever the root is); built, in the help
# folder beside the binary. Usage: help_page_test.sh <build-dir> <source-dir>
set -euo pipefail
build=$1 source=$2
if [ ! -f "$source/res/help/tethrin.html" ]; then
  echo "SKIPPED: the source tree has no help page (res/help/tethrin.html) yet"
  exit 77
fi
root=$(mktemp -d /tmp/tethrin-help-XXXXXX)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
failures=0
help_line() {  # program
  env -i PATH=/usr/bin:/bin HOME="$root" XDG_CONFIG_HOME="$root" "$1" --help | grep '^Help page: '
}
for pair in "$root/usr/bin/tethrin=$root/usr/share/tethrin/help/tethrin.html" \
            "$build/tethrin=$build/help/tethrin.html"; do
  program=${pair%%=*} page=${pair#*=}
  line=$(help_line "$program")
  if [ "$line" != "Help page: $page" ]; then
    echo "FAILED: $program says '$line', not 'Help page: $page'"
    failures=$((failures + 1))
  fi
  cmp -s "$page" "$source/res/help/tethrin.html" || { echo "FAILED: $page"; failures=$((failures + 1)); }
done
[ $failures -eq 0 ]
