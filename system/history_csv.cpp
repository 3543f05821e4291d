// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/history_csv.h"

#include <charconv>
#include <cstdio>

namespace {

using namespace std::chrono;

// Written by hand rather than with printf's %f, which follows the locale's decimal mark.
void AppendMilliseconds(std::string& line, std::uint32_t us, bool present) {
    if (present) {
        char text[24];
        std::snprintf(text, sizeof text, "%u.%03u", us / 1000, us % 1000);
        line += text;
    }
    line += ',';
}

template <typename T>
bool ReadNumber(std::string_view field, T& value) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
}

// "12.345" as microseconds; at most three decimals.
bool ReadMilliseconds(std::string_view field, std::uint32_t& us) {
    const std::size_t dot = field.find('.');
    std::uint32_t whole = 0;
    if (!ReadNumber(field.substr(0, dot), whole) || whole > 4'000'000) {
        return false;
    }
    std::uint32_t fraction = 0;
    if (dot != std::string_view::npos) {
        const std::string_view digits = field.substr(dot + 1);
        if (digits.empty() || digits.size() > 3 || !ReadNumber(digits, fraction)) {
            return false;
        }
        for (std::size_t i = digits.size(); i < 3; ++i) {
            fraction *= 10;
        }
    }
    us = whole * 1000 + fraction;
    return true;
}

// Exactly "YYYY-MM-DDTHH:MM:00Z".
std::optional<MinuteNumber> ReadMinute(std::string_view field) {
    int y = 0;
    unsigned mo = 0, d = 0, h = 0, mi = 0;
    if (field.size() != 20 || field[4] != '-' || field[7] != '-' || field[10] != 'T' ||
        field[13] != ':' || field[16] != ':' || field.substr(17) != "00Z" ||
        !ReadNumber(field.substr(0, 4), y) || !ReadNumber(field.substr(5, 2), mo) ||
        !ReadNumber(field.substr(8, 2), d) || !ReadNumber(field.substr(11, 2), h) ||
        !ReadNumber(field.substr(14, 2), mi) || h > 23 || mi > 59) {
        return std::nullopt;
    }
    const year_month_day date{year(y), month(mo), day(d)};
    if (!date.ok() || y < 1970) {
        return std::nullopt;
    }
    const auto minute = floor<minutes>(sys_days(date).time_since_epoch()) + hours(h) + minutes(mi);
    return static_cast<MinuteNumber>(minute.count());
}

std::optional<MinuteRow> ReadRow(std::string_view line, ServiceNames names) {
    std::string_view fields[8];
    std::size_t count = 0;
    for (std::size_t begin = 0; count < 8; ++count) {
        const std::size_t comma = line.find(',', begin);
        fields[count] = line.substr(begin, comma - begin);
        if (comma == std::string_view::npos) {
            ++count;
            break;
        }
        begin = comma + 1;
        if (count == 7) {
            return std::nullopt;  // a ninth field
        }
    }
    if (count != 8) {
        return std::nullopt;
    }
    MinuteRow row{};
    const std::optional<MinuteNumber> minute = ReadMinute(fields[0]);
    std::size_t service = 0;
    while (service < names.size() && names[service] != fields[1]) {
        ++service;
    }
    if (!minute || service == names.size() || !ReadNumber(fields[2], row.conversations) ||
        !ReadNumber(fields[3], row.failures) || !ReadNumber(fields[7], row.lastError) ||
        row.failures > row.conversations || row.conversations == 0) {
        return std::nullopt;
    }
    row.minute = *minute;
    row.service = static_cast<std::uint8_t>(service);
    const bool timed = !fields[4].empty() || !fields[5].empty() || !fields[6].empty();
    if (timed &&
        (row.conversations == row.failures || !ReadMilliseconds(fields[4], row.minimumUs) ||
         !ReadMilliseconds(fields[5], row.averageUs) ||
         !ReadMilliseconds(fields[6], row.maximumUs) || row.maximumUs == 0 ||
         row.minimumUs > row.averageUs || row.averageUs > row.maximumUs)) {
        return std::nullopt;
    }
    return row;
}

}  // namespace

std::string HistoryLine(const MinuteRow& row, ServiceNames names) {
    const auto start = MinuteStart(row.minute);
    const year_month_day date{floor<days>(start)};
    const hh_mm_ss time{floor<minutes>(start - floor<days>(start))};
    char minute[32];
    std::snprintf(minute, sizeof minute, "%04d-%02u-%02uT%02ld:%02ld:00Z",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long>(time.hours().count()),
                  static_cast<long>(time.minutes().count()));
    std::string line = minute;
    line += ',';
    line += row.service < names.size() ? names[row.service] : std::string_view();
    line += ',' + std::to_string(row.conversations) + ',' + std::to_string(row.failures) + ',';
    const bool timed = row.HasTimes();
    AppendMilliseconds(line, row.minimumUs, timed);
    AppendMilliseconds(line, row.averageUs, timed);
    AppendMilliseconds(line, row.maximumUs, timed);
    line += std::to_string(row.lastError);
    line += '\n';
    return line;
}

std::optional<ParsedHistory> ParseHistory(std::string_view text, ServiceNames names) {
    ParsedHistory parsed;
    if (text.empty()) {
        return parsed;
    }
    const std::size_t headerEnd = text.find('\n');
    if (headerEnd == std::string_view::npos || text.substr(0, headerEnd) != kHistoryHeader) {
        return std::nullopt;
    }
    for (std::size_t begin = headerEnd + 1; begin < text.size();) {
        const std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) {
            parsed.cutShort = true;
            break;
        }
        std::optional<MinuteRow> row = ReadRow(text.substr(begin, end - begin), names);
        if (!row) {
            return std::nullopt;
        }
        parsed.rows.push_back(*row);
        begin = end + 1;
    }
    return parsed;
}
