#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the help page's pictures of the tray icon's looks from the icons' XPM files (ImageMagick).
# The modems' two front lights are the XPM symbols U (upper) and L (lower).
set -euo pipefail
cd "$(dirname "$0")/.."
out=res/help
look() {  # name upper lower
  sed -e "s/\"U c #FFFFFF\"/\"U c $2\"/" -e "s/\"L c #FFFFFF\"/\"L c $3\"/" res/icons/modems.xpm |
    convert xpm:- -strip "$out/$1.png"
}
convert res/icons/jack.xpm -strip "$out/stopped.png"
look running '#FFFFFF' '#FFFFFF'
look sending '#FFFF00' '#FF0000'
look receiving '#FF0000' '#FFFF00'
look connected '#00FF00' '#00FF00'
look noservice '#FF0000' '#FF0000'
