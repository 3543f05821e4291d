// SPDX-License-Identifier: GPL-3.0-or-later
// The history's clock: wall-clock time counted in whole minutes since 1970-01-01 00:00 UTC.
#pragma once

#include <chrono>
#include <cstdint>

using WallClock = std::chrono::system_clock;
using MinuteNumber = std::uint32_t;

MinuteNumber MinuteOf(WallClock::time_point at);
WallClock::time_point MinuteStart(MinuteNumber minute);
