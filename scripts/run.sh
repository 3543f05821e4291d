#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program built by `make build`. Ctrl-C ends it the way its Exit command does.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/tethrin
