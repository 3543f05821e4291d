#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compiles the C library's locales that tests run under into a folder of their own, for LOCPATH:
# no test then depends on the locales the system has generated, nor needs root to generate them.
# Usage: make_locales.sh FOLDER LOCALE... (each as de_DE.UTF-8: the locale, a dot, the charmap)
set -euo pipefail
folder=$1
shift
if ! command -v localedef >/dev/null || [ ! -d /usr/share/i18n/locales ]; then
  echo "make_locales.sh: cannot compile locales: localedef or the locale sources are missing" \
    "(Debian package locales)" >&2
  exit 1
fi
mkdir -p "$folder"
for locale in "$@"; do
  if [ ! -f "$folder/$locale/LC_IDENTIFICATION" ]; then
    localedef -i "${locale%%.*}" -f "${locale#*.}" "$folder/$locale"
  fi
done
