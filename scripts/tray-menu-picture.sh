#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes res/help/tray-menu.png: the tray icon in an X tray (trayer on Xvfb) with its menu open, as
# a right click leaves it. Uses the built program (build/tethrin) in Manual mode, so that it sends
# nothing; the settings live in a folder of the script's own.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/tethrin}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
# A white root window, as a plain desktop would be behind the menu.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -wr 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
trayer --edge top --align left --widthtype request --height 32 --SetDockType false \
  --SetPartialStrut false --transparent false 2>"$work/trayer.log" &
pids+=($!)
mkdir -p "$work/config"
printf '[Properties]\nDefault Host=localhost\nAutomatic=0\n' >"$work/config/tethrin.INI"
XDG_CONFIG_HOME="$work/config" "$program" 2>"$work/tethrin.log" &
pids+=($!)
# The icon is up once trayer has grown to hold it.
for _ in $(seq 50); do
  xdotool search --class tethrin >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1
xdotool mousemove 16 16 click 3
sleep 1
xdotool mousemove 300 300
sleep 0.5
import -window root "$work/screen.png"
convert "$work/screen.png" -crop 160x136+0+0 +repage -strip res/help/tray-menu.png
echo "wrote res/help/tray-menu.png"
