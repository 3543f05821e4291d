// SPDX-License-Identifier: GPL-3.0-or-later
// A list written out by hand with one entry per tag service, in the table's order, for tests and
// benchmarks: one that is short or long for the table fails the build instead of a run.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "services/tag_services.h"

template <typename T, std::size_t N>
constexpr std::array<T, N> PerService(T (&&entries)[N]) {
    static_assert(N == kTagServiceCount, "one entry per tag service, in the table's order");
    return std::to_array(std::move(entries));
}
