// SPDX-License-Identifier: GPL-3.0-or-later
// The history file's text: a header line, then one line per minute row, comma-separated, with
// the minute in ISO 8601 UTC and the times in milliseconds, so that a spreadsheet opens it as it
// is. Services are written by name; names[i] is service i's.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "system/link_history.h"

inline constexpr std::string_view kHistoryHeader =
    "minute,service,conversations,failures,min_ms,avg_ms,max_ms,last_error";

using ServiceNames = std::span<const std::string_view>;

// "2027-01-01T15:34:00Z,echo,60,2,0.412,0.530,1.207,10061" and its line break.
std::string HistoryLine(const MinuteRow& row, ServiceNames names);

struct ParsedHistory {
    std::vector<MinuteRow> rows;
    // Ended by a line with no line break: the last write of a program that was cut short.
    bool cutShort = false;
};

// The rows of a whole file's text; nothing when it is not a history of this format (a foreign
// header, a line that does not read as a row). An empty text is an empty history.
std::optional<ParsedHistory> ParseHistory(std::string_view text, ServiceNames names);
