// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/history_fixture.h"

#include <algorithm>
#include <filesystem>

#include "services/tag_services.h"
#include "system/history_csv.h"
#include "system/history_file.h"

const std::vector<std::string_view> kBenchServiceNames = [] {
    std::vector<std::string_view> names;
    for (const TagServiceInfo& each : kTagServices) {
        names.emplace_back(each.portLookupName);
    }
    return names;
}();

namespace {

std::uintmax_t Bytes(const std::string& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        bytes += entry.file_size();
    }
    return bytes;
}

// Every conversation of the span into the history, a pass at the end of every `step`.
void Keep(KeptHistory& kept, WallClock::time_point from, WallClock::time_point to,
          std::chrono::minutes step, std::uintmax_t* largest, const std::string& folder) {
    for (WallClock::time_point at = from; at < to; at += step) {
        const MinuteNumber first = MinuteOf(at);
        for (const MinuteRow& row :
             MinutesOfSix(first, first + static_cast<MinuteNumber>(step.count()))) {
            kept.history().Add(row.service, MinuteStart(row.minute), row.failures == 0, 10060,
                               std::chrono::microseconds(row.averageUs));
        }
        kept.AtPass(at + step, [] { return true; });
        if (largest != nullptr) {
            *largest = std::max(*largest, Bytes(folder));
        }
    }
}

}  // namespace

std::vector<MinuteRow> MinutesOfSix(MinuteNumber first, MinuteNumber end) {
    std::vector<MinuteRow> rows;
    rows.reserve(static_cast<std::size_t>(end - first) * kTagServiceCount);
    for (MinuteNumber minute = first; minute < end; ++minute) {
        for (std::uint8_t service = 0; service < kTagServiceCount; ++service) {
            const bool failed = (minute + service) % 97 == 0;
            const std::uint32_t us = 20'000 + (minute * 37 + service * 1000) % 15'000;
            rows.push_back(failed ? MinuteRow{.minute = minute,
                                              .conversations = 1,
                                              .failures = 1,
                                              .lastError = 10060,
                                              .service = service}
                                  : MinuteRow{.minute = minute,
                                              .minimumUs = us,
                                              .averageUs = us,
                                              .maximumUs = us,
                                              .conversations = 1,
                                              .service = service});
        }
    }
    return rows;
}

std::string ThirtyDayMinuteFile(WallClock::time_point now) {
    const MinuteNumber end = MinuteOf(now);
    std::string text(kHistoryHeader);
    text += '\n';
    for (const MinuteRow& row : MinutesOfSix(end - 30 * 24 * 60, end)) {
        text += HistoryLine(row, kBenchServiceNames);
    }
    return text;
}

std::uintmax_t KeepTwoYears(const std::string& folder, WallClock::time_point now) {
    using std::chrono::days;
    KeptHistory kept(folder + "/history.csv", kBenchServiceNames);
    kept.Start(now - days(730), true);
    kept.FinishReading();
    std::uintmax_t largest = 0;
    using std::chrono::hours;
    using std::chrono::minutes;
    Keep(kept, now - days(730), now - days(3), hours(1), nullptr, folder);
    // The last days as the program keeps them, a pass a minute: every moment's size is seen.
    Keep(kept, now - days(3), now, minutes(1), &largest, folder);
    kept.AtExit(true);
    return largest;
}
