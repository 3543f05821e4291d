# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands of the README. Everything else lives in scripts/.
.PHONY: run test deps build package

deps:
	@scripts/deps.sh

build: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j $$(nproc) --target tethrin

run: build
	@scripts/run.sh

test: deps
	@scripts/test.sh

# The Debian source and binary packages in build-package/, built through debian/ with only the
# build's own packages installed.
package:
	@scripts/deps.sh build
	@scripts/package.sh build-package
