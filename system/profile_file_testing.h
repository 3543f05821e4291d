// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: how often the settings-file engine has looked at a file.
#pragma once

#include <cstdint>

// The looks at a settings file (stats) this process has made so far, on every thread.
std::uint64_t ProfileFileLooks();
