# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the package tests: the files an install holds below its prefix, sorted (the fixed
# list, whatever res/help/ holds in the program's help folder, and each translation compiled).
expected_files() {  # source-dir
  {
    cat "$1/tests/package/installed_files.txt"
    for page in "$1"/res/help/*; do
      [ -f "$page" ] && echo "share/tethrin/help/$(basename "$page")"
    done
    for ts in "$1"/res/translations/*.ts; do
      [ -f "$ts" ] && echo "share/tethrin/translations/$(basename "$ts" .ts).qm"
    done
  } | LC_ALL=C sort
}
