#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as `make package` builds it: the source package of the checkout
# (scripts/source-package.sh), then dpkg-buildpackage on it, as debian/ says: only what the
# package ships, with the distribution's hardening flags. Its check of the installed tree is
# left to `make test`, so that only the build's own packages are needed. The .deb files, the
# source package and the .changes land in the build folder.
# Usage: package.sh [build-dir [jobs]]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build-package}")
jobs=${2:-$(nproc)}
mkdir -p "$build"
rm -f "$build"/tethrin_*.deb "$build"/tethrin-dbgsym_*.deb "$build"/tethrin_*.changes \
  "$build"/tethrin_*.buildinfo
tree=$(scripts/source-package.sh "$build")
cd "$tree"
DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -Pnocheck
