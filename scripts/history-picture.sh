#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes the help page's and the README's picture of the History window: the desktop test that
# opens the real program's window on an X server keeps it, cropped to the window. Runs as root,
# as the desktop tests do (they take a network namespace of their own).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tethrin history_on_x_test
TETHRIN_HELP_PICTURES="$PWD/res/help" build/tests/desktop/history_on_x_test
