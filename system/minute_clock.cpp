// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/minute_clock.h"

#include <algorithm>
#include <limits>

// Turns times into minute numbers and back, rounding down: 119 s gives 1, which starts at 60 s.
MinuteNumber MinuteOf(WallClock::time_point at) {
    const auto minutes = std::chrono::floor<std::chrono::minutes>(at.time_since_epoch()).count();
    // Clamped before narrowing, so a time before 1970 gives 0 rather than wrapping.
    return static_cast<MinuteNumber>(
        std::clamp<decltype(minutes)>(minutes, 0, std::numeric_limits<MinuteNumber>::max()));
}

WallClock::time_point MinuteStart(MinuteNumber minute) {
    return WallClock::time_point(std::chrono::minutes(minute));
}
