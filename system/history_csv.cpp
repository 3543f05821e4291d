// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/history_csv.h"

#include <charconv>
#include <cstdio>
#include <optional>

namespace {

using namespace std::chrono;

// Written by hand rather than with printf's %f, which follows the locale's decimal mark.
void AppendMilliseconds(std::string& line, std::uint32_t us, bool present) {
    if (present) {
        char text[24];
        // The padding to three digits keeps the value right: 1207 becomes "1.207" and 5 becomes
        // "0.005", where a plain %u would give "0.5".
        std::snprintf(text, sizeof text, "%u.%03u", us / 1000, us % 1000);
        line += text;
    }
    // Added even when there is no time, so that an untimed row has empty fields and last_error
    // stays the eighth column.
    line += ',';
}

// The number must fill the whole field: an empty field, a leading blank or plus, trailing text or
// a value too large for T all fail. After a failure `value` may still have been set, as by "12x".
template <typename T>
bool ReadNumber(std::string_view field, T& value) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
}

// "12.345" as microseconds; at most three decimals.
bool ReadMilliseconds(std::string_view field, std::uint32_t& us) {
    const std::size_t dot = field.find('.');
    std::uint32_t whole = 0;
    // Without a dot, substr takes the whole field. The limit keeps the sum below within 32 bits:
    // 4,000,000 * 1000 + 999 is still under 4,294,967,295.
    if (!ReadNumber(field.substr(0, dot), whole) || whole > 4'000'000) {
        return false;
    }
    std::uint32_t fraction = 0;
    if (dot != std::string_view::npos) {
        const std::string_view digits = field.substr(dot + 1);
        if (digits.empty() || digits.size() > 3 || !ReadNumber(digits, fraction)) {
            return false;
        }
        // Scales a short fraction to thousandths: "12.5" reads 5, which becomes 500, and so 12500
        // microseconds.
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
    // The length is tested first, as the fixed positions after it rely on it.
    if (field.size() != 20 || field[4] != '-' || field[7] != '-' || field[10] != 'T' ||
        field[13] != ':' || field[16] != ':' || field.substr(17) != "00Z" ||
        !ReadNumber(field.substr(0, 4), y) || !ReadNumber(field.substr(5, 2), mo) ||
        !ReadNumber(field.substr(8, 2), d) || !ReadNumber(field.substr(11, 2), h) ||
        !ReadNumber(field.substr(14, 2), mi) || h > 23 || mi > 59) {
        return std::nullopt;
    }
    const year_month_day date{year(y), month(mo), day(d)};
    // Refuses days such as 30 February, and years before the epoch, whose minute count would be
    // negative; "-001" reads as a year too and ends here.
    if (!date.ok() || y < 1970) {
        return std::nullopt;
    }
    // 1970-01-02T01:05 gives 1440 + 60 + 5 = 1505.
    const auto minute = floor<minutes>(sys_days(date).time_since_epoch()) + hours(h) + minutes(mi);
    return static_cast<MinuteNumber>(minute.count());
}

constexpr std::size_t kColumns = 8;

// Up to kColumns fields and whether more follow.
std::size_t SplitFields(std::string_view line, std::string_view (&fields)[kColumns], bool& more) {
    std::size_t count = 0;
    more = false;
    for (std::size_t begin = 0;;) {
        const std::size_t comma = line.find(',', begin);
        // With no comma left the length is huge and substr cuts it to the rest of the line. An
        // empty line thus counts as one empty field.
        fields[count++] = line.substr(begin, comma - begin);
        if (comma == std::string_view::npos) {
            return count;
        }
        // Tested after the field is stored and before the next, so nothing is written past the
        // array; the text after the eighth comma is dropped.
        if (count == kColumns) {
            more = true;
            return count;
        }
        begin = comma + 1;
    }
}

// The numbers of a row of a known service.
bool ReadCounts(const std::string_view (&fields)[kColumns], MinuteRow& row) {
    if (!ReadNumber(fields[2], row.conversations) || !ReadNumber(fields[3], row.failures) ||
        !ReadNumber(fields[7], row.lastError) || row.failures > row.conversations ||
        row.conversations == 0) {
        return false;
    }
    // The times come all three or not at all: one filled field makes the others required, since an
    // empty one does not read as a number. A row whose conversations all failed may have none.
    const bool timed = !fields[4].empty() || !fields[5].empty() || !fields[6].empty();
    return !timed ||
           (row.conversations != row.failures && ReadMilliseconds(fields[4], row.minimumUs) &&
            ReadMilliseconds(fields[5], row.averageUs) &&
            ReadMilliseconds(fields[6], row.maximumUs) && row.maximumUs != 0 &&
            row.minimumUs <= row.averageUs && row.averageUs <= row.maximumUs);
}

std::string_view FirstColumn(HistoryResolution resolution) {
    switch (resolution) {
        case HistoryResolution::Hours:
            return "hour";
        case HistoryResolution::Days:
            return "day";
        case HistoryResolution::Minutes:
            break;
    }
    return "minute";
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
    // An index beyond the names leaves the field empty instead of reading outside the span.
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

std::string HistoryHeader(HistoryResolution resolution) {
    std::string header(FirstColumn(resolution));
    // The part taken over begins with the comma itself, giving "hour,service,...".
    header += kHistoryHeader.substr(kHistoryHeader.find(','));
    return header;
}

bool IsHistoryHeader(std::string_view line, HistoryResolution resolution) {
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    const std::string header = HistoryHeader(resolution);
    // The header must end at a comma or at the line's end, so a last column that merely begins
    // with "last_error" does not match.
    return line.starts_with(header) && (line.size() == header.size() || line[header.size()] == ',');
}

HistoryLineReading ReadHistoryLine(std::string_view line, ServiceNames names,
                                   HistoryResolution resolution) {
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    std::string_view fields[kColumns];
    bool more = false;
    HistoryLineReading reading;
    const std::optional<MinuteNumber> minute =
        SplitFields(line, fields, more) == kColumns ? ReadMinute(fields[0]) : std::nullopt;
    // The reading is still Bad here. With periods of 60 minutes, a row at 15:34 leaves 34 and is
    // refused.
    if (!minute || *minute % PeriodMinutes(resolution) != 0) {
        return reading;
    }
    reading.row.minute = *minute;
    std::size_t service = 0;
    while (service < names.size() && names[service] != fields[1]) {
        ++service;
    }
    if (service == names.size() || more) {
        // Written by a program that knows more: kept as it is, so long as it reads as a row.
        reading.kind = service == names.size() || ReadCounts(fields, reading.row)
                           ? HistoryLineReading::Kind::Unknown
                           : HistoryLineReading::Kind::Bad;
        return reading;
    }
    reading.row.service = static_cast<std::uint8_t>(service);
    if (ReadCounts(fields, reading.row)) {
        // When the counts fail the kind stays Bad, though the row may be partly filled: look at
        // the kind before using it.
        reading.kind = HistoryLineReading::Kind::Row;
    }
    return reading;
}
