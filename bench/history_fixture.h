// SPDX-License-Identifier: GPL-3.0-or-later
// Histories at their fullest for the benchmarks: every service probed once a minute, each answer
// between 20 and 35 ms, about one conversation in a hundred failed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/link_history.h"

// The services' names in the files, from the services' table.
extern const std::vector<std::string_view> kBenchServiceNames;

// The rows of every minute in [first, end), one for each service.
std::vector<MinuteRow> MinutesOfSix(MinuteNumber first, MinuteNumber end);

// A minute-only history.csv of the 30 days before `now`, as the program wrote it until now.
std::string ThirtyDayMinuteFile(WallClock::time_point now);

// Writes two years before `now` into `folder` as the program keeps them, written as it goes with
// a pass an hour, and a pass a minute over the last three days; returns the most the files
// together took after any pass of those days.
std::uintmax_t KeepTwoYears(const std::string& folder, WallClock::time_point now);
