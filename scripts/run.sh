#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/tethrin ]; then
  echo "tethrin is built from its parts in later steps: the program is not there yet."
  exit 0
fi
exec build/tethrin
