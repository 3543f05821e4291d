#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as `make package` builds it: only what it ships, with the distribution's
# hardening flags (stack protector, _FORTIFY_SOURCE, full RELRO with immediate binding, PIE).
# Usage: package.sh [build-dir [jobs]]; the .deb lands in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
jobs=${2:-$(nproc)}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# The flags dpkg-buildflags gives carry their own optimisation and debug levels: build type None.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DTETHRIN_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j "$jobs" --target package
