// SPDX-License-Identifier: GPL-3.0-or-later
// The history at its fullest, 30 days of six services probed every minute (259,200 rows): the
// heap it takes against its rows' own size, the file's size, and reading the file back at start
// (a parse) against only splitting the same text into lines; then an ended minute's append and
// the daily rewrite against the same bytes written plainly.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "services/tag_services.h"
#include "system/history_csv.h"
#include "system/history_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

const std::vector<std::string_view> kNames = [] {
    std::vector<std::string_view> names;
    for (const TagServiceInfo& each : kTagServices) {
        names.emplace_back(each.portLookupName);
    }
    return names;
}();
const WallClock::time_point kNow = sys_days(year(2027) / 1 / 31) + hours(12);

std::vector<MinuteRow> ThirtyDays() {
    std::vector<MinuteRow> rows;
    const MinuteNumber last = MinuteOf(kNow) - 1;
    for (MinuteNumber minute = last - kKeptMinutes + 1; minute <= last; ++minute) {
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

std::string Text(const std::vector<MinuteRow>& rows) {
    std::string text(kHistoryHeader);
    text += '\n';
    for (const MinuteRow& row : rows) {
        text += HistoryLine(row, kNames);
    }
    return text;
}

void Memory() {
    const std::vector<MinuteRow> rows = ThirtyDays();
    const std::size_t before = mallinfo2().uordblks;
    {
        LinkHistory history(6);
        history.Merge(rows);
        const std::size_t held = mallinfo2().uordblks - before;
        const std::size_t own = rows.size() * sizeof(MinuteRow);
        std::printf("30 days of six services: %zu rows of %zu bytes\n", rows.size(),
                    sizeof(MinuteRow));
        std::printf(
            "  heap held               %8.2f MiB, the rows alone %6.2f MiB, ratio %4.2f "
            "(target <= 1.1)\n",
            static_cast<double>(held) / (1 << 20), static_cast<double>(own) / (1 << 20),
            static_cast<double>(held) / static_cast<double>(own));
    }
    std::printf("  history.csv             %8.2f MiB\n",
                static_cast<double>(Text(rows).size()) / (1 << 20));
}

void BM_ParseThirtyDays(benchmark::State& state) {
    const std::string text = Text(ThirtyDays());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseHistory(text, kNames));
    }
}
BENCHMARK(BM_ParseThirtyDays)->Unit(benchmark::kMillisecond);

// The reference: finding every line of the same text, which any reader must do.
void BM_SplitThirtyDaysIntoLines(benchmark::State& state) {
    const std::string text = Text(ThirtyDays());
    for (auto _ : state) {
        std::size_t lines = 0;
        for (std::size_t at = text.find('\n'); at != std::string::npos;
             at = text.find('\n', at + 1)) {
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_SplitThirtyDaysIntoLines)->Unit(benchmark::kMillisecond);

class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "tethrin-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        m_path = pattern;
    }
    ~Folder() { fs::remove_all(m_path); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string File() const { return (m_path / "history.csv").string(); }

private:
    fs::path m_path;
};

// A minute's end at a pass, six services: one append to the full file.
void BM_AppendAMinuteOfSix(benchmark::State& state) {
    const Folder folder;
    KeptHistory kept(folder.File(), kNames);
    kept.Start(kNow, true);
    kept.history().Merge(ThirtyDays());
    WallClock::time_point at = kNow;
    for (auto _ : state) {
        for (int service = 0; service < kTagServiceCount; ++service) {
            kept.history().Add(service, at, true, 0, microseconds(21'000));
        }
        at += minutes(1);
        benchmark::DoNotOptimize(kept.AtPass(at, [] { return true; }));
    }
}
BENCHMARK(BM_AppendAMinuteOfSix)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Memory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
