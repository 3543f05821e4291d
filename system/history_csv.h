// SPDX-License-Identifier: GPL-3.0-or-later
// The history files' text: a header line, then one line per row, comma-separated, with the
// row's first minute in ISO 8601 UTC and the times in milliseconds, so that a spreadsheet opens
// it as it is. The minutes' file, the hours' and the days' differ only in their first column's
// name. Services are written by name; names[i] is service i's.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "system/link_history.h"

inline constexpr std::string_view kHistoryHeader =
    "minute,service,conversations,failures,min_ms,avg_ms,max_ms,last_error";

using ServiceNames = std::span<const std::string_view>;

// kHistoryHeader with "hour" or "day" for "minute".
std::string HistoryHeader(HistoryResolution resolution);
// Whether a first line opens a history of that resolution: its columns, then perhaps more that a
// later program added.
bool IsHistoryHeader(std::string_view line, HistoryResolution resolution);

// "2027-01-01T15:34:00Z,echo,60,2,0.412,0.530,1.207,10061" and its line break.
std::string HistoryLine(const MinuteRow& row, ServiceNames names);

// What one line of a file says. An unknown row has a time but a service or columns this program
// does not know: it is kept as it is. A bad line is none of these.
struct HistoryLineReading {
    enum class Kind : std::uint8_t { Row, Unknown, Bad };
    Kind kind = Kind::Bad;
    MinuteRow row{};  // for an unknown row, only its minute
};

// One line without its line break; a carriage return before it is allowed. A row's time must
// begin a period of the file's resolution.
HistoryLineReading ReadHistoryLine(std::string_view line, ServiceNames names,
                                   HistoryResolution resolution);
