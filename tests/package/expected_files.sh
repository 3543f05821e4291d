# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the package tests: the files an install holds below its prefix, sorted (the fixed
# list, and whatever res/help/ holds in the program's help folder).
expected_files() {  # source-dir
  {
    cat "$1/tests/package/installed_files.txt"
    for page in "$1"/res/help/*; do
      [ -f "$page" ] && echo "share/tethrin/help/$(basename "$page")"
    done
  } | LC_ALL=C sort
}
