// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: how often the tray icon has composed a look's record.
#pragma once

#include <cstdint>

// The records of looks composed so far by every tray icon (main thread).
std::uint64_t TrayLookCompositions();
