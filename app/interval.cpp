// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/interval.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// Multiplies in 64 bits, then clamps: 4294968 seconds gives 4294967295, not a wrapped 704.
UINT IntervalMs(UINT seconds) {
    const std::uint64_t ms = std::uint64_t{seconds} * 1000;
    return static_cast<UINT>(std::min<std::uint64_t>(ms, std::numeric_limits<UINT>::max()));
}
