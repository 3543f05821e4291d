#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes the help page's pictures of the Options sheet's pages and of a notice as dunst draws it:
# the desktop tests that drive the real program on an X server keep them, cropped to the sheet's
# window and to the notice. Runs as root, as the desktop tests do (they take a network namespace
# of their own).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tethrin options_xembed_test notifications_test
TETHRIN_HELP_PICTURES="$PWD/res/help" build/tests/desktop/options_xembed_test \
  --gtest_filter='OptionsOnXEmbed.OkSends*:OptionsOnXEmbed.TheNotificationsPage*'
TETHRIN_HELP_PICTURES="$PWD/res/help" build/tests/desktop/notifications_test \
  --gtest_filter='NotificationsOnX.Dunst*'
