// SPDX-License-Identifier: GPL-3.0-or-later
// The history at its fullest: six services probed every minute, for 30 days in the minute-only
// file the program kept until now, and for 2 years kept by the program itself (written as it
// goes, a pass an hour, a pass a minute over the last days). Its files' sizes (the largest they
// reach at any moment of those days, and at the end), the heap the history holds against its
// rows' own size, reading the files back at start (and taking the 30-day file over) against only
// splitting the same text into lines, a consolidation against writing the hours' file plainly,
// and an ended minute's append.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/history_fixture.h"
#include "services/tag_services.h"
#include "system/history_csv.h"
#include "system/history_file.h"
#include "tests/support/file_text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

const WallClock::time_point kNow = sys_days(year(2029) / 1 / 31) + hours(12);
constexpr auto kKeep = [] { return true; };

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
    std::uintmax_t Bytes() const {
        std::uintmax_t bytes = 0;
        for (const auto& entry : fs::directory_iterator(m_path)) {
            bytes += entry.file_size();
        }
        return bytes;
    }
    // Makes `other` hold these files and no others.
    void CopyTo(const Folder& other) const {
        for (const auto& entry : fs::directory_iterator(other.m_path)) {
            fs::remove(entry.path());
        }
        for (const auto& entry : fs::directory_iterator(m_path)) {
            fs::copy_file(entry.path(), other.m_path / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }

private:
    fs::path m_path;
};

// Two years of six services, written by the program as it would have; the most its files
// took over the last days.
const Folder& TwoYears(std::uintmax_t* largest = nullptr) {
    static const Folder folder;
    static const std::uintmax_t fullest =
        KeepTwoYears(fs::path(folder.File()).parent_path().string(), kNow);
    if (largest != nullptr) {
        *largest = fullest;
    }
    return folder;
}

std::string AllText(const Folder& folder) {
    const fs::path path = fs::path(folder.File()).parent_path();
    std::string text;
    for (const char* name : {"history-days.csv", "history-hours.csv"}) {
        text += ReadWholeFile((path / name).string());
    }
    return text + MinuteFilesText(path.string());
}

double MiB(std::uintmax_t bytes) {
    return static_cast<double>(bytes) / (1 << 20);
}

void Sizes() {
    std::uintmax_t largest = 0;
    const Folder& twoYears = TwoYears(&largest);
    std::printf("two years of six services, a conversation a minute each\n");
    std::printf(
        "  files together   %6.2f MiB at the end, at most %6.2f MiB = %.3f MB at any moment of "
        "the last 3 days (target <= 2 MB)\n",
        MiB(twoYears.Bytes()), MiB(largest), static_cast<double>(largest) / 1e6);
    const fs::path folder = fs::path(twoYears.File()).parent_path();
    std::size_t hourFiles = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        hourFiles += entry.path().filename().string().starts_with("history-minutes-") ? 1 : 0;
    }
    const auto print = [](const std::string& name, const std::string& text) {
        std::printf("    %-26s %6.2f MiB, %6ld rows\n", name.c_str(), MiB(text.size()),
                    static_cast<long>(std::count(text.begin(), text.end(), '\n') - 1));
    };
    print("history-minutes-*.csv (" + std::to_string(hourFiles) + ")",
          MinuteFilesText(folder.string()));
    for (const char* name : {"history-hours.csv", "history-days.csv"}) {
        print(name, ReadWholeFile((folder / name).string()));
    }
    const std::size_t before = mallinfo2().uordblks;
    {
        KeptHistory kept(twoYears.File(), kBenchServiceNames);
        kept.Start(kNow, true);
        kept.FinishReading();
        const std::size_t held = mallinfo2().uordblks - before;
        std::size_t rows = 0;
        for (const HistoryResolution resolution :
             {HistoryResolution::Minutes, HistoryResolution::Hours, HistoryResolution::Days}) {
            rows += kept.history().Rows(resolution).size();
        }
        std::printf(
            "  rows             %6zu of %zu bytes; heap held %6.2f MiB, the rows alone "
            "%6.2f MiB\n",
            rows, sizeof(MinuteRow), MiB(held), MiB(rows * sizeof(MinuteRow)));
    }
    std::printf("30 days in the minute-only file: %6.2f MiB\n",
                MiB(ThirtyDayMinuteFile(kNow).size()));
}

void BM_ReadTwoYears(benchmark::State& state) {
    const Folder& folder = TwoYears();
    for (auto _ : state) {
        KeptHistory kept(folder.File(), kBenchServiceNames);
        kept.Start(kNow, true);
        benchmark::DoNotOptimize(kept.FinishReading());
    }
}
BENCHMARK(BM_ReadTwoYears)->Unit(benchmark::kMillisecond)->UseRealTime();

// The least a reader of the text must do: find its line ends.
std::size_t LineCount(const std::string& text) {
    std::size_t lines = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        ++lines;
    }
    return lines;
}

void BM_SplitTwoYearsIntoLines(benchmark::State& state) {
    const std::string text = AllText(TwoYears());
    for (auto _ : state) {
        benchmark::DoNotOptimize(LineCount(text));
    }
}
BENCHMARK(BM_SplitTwoYearsIntoLines)->Unit(benchmark::kMillisecond);

// The 30-day minute file read (and made into hours as it is read), at the first start.
void BM_ReadThirtyDayMinuteFile(benchmark::State& state) {
    const Folder folder;
    WriteWholeFile(folder.File(), ThirtyDayMinuteFile(kNow));
    for (auto _ : state) {
        KeptHistory kept(folder.File(), kBenchServiceNames);
        kept.Start(kNow, true);
        benchmark::DoNotOptimize(kept.FinishReading());
    }
}
BENCHMARK(BM_ReadThirtyDayMinuteFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SplitThirtyDaysIntoLines(benchmark::State& state) {
    const std::string text = ThirtyDayMinuteFile(kNow);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LineCount(text));
    }
}
BENCHMARK(BM_SplitThirtyDaysIntoLines)->Unit(benchmark::kMillisecond);

// A consolidation: the pass a day after the last, with two years kept (a day of hours appended,
// the hours' and days' files trimmed, the minutes' files of 24 hours removed) and at the
// take-over of the 30-day file (48 hours of minutes files written, 28 days of hours appended, the
// old file removed). The files are put back between turns.
void Consolidation(benchmark::State& state, const Folder& source, WallClock::time_point at) {
    const Folder folder;
    for (auto _ : state) {
        state.PauseTiming();
        source.CopyTo(folder);
        KeptHistory kept(folder.File(), kBenchServiceNames);
        kept.Start(at, true);
        kept.FinishReading();
        kept.history().Add(0, at, true, 0, microseconds(21'000));
        state.ResumeTiming();
        benchmark::DoNotOptimize(kept.AtPass(at + minutes(1), kKeep));
    }
}

void BM_ConsolidateTwoYears(benchmark::State& state) {
    Consolidation(state, TwoYears(), kNow + hours(25));
}
BENCHMARK(BM_ConsolidateTwoYears)->Unit(benchmark::kMillisecond);

void BM_TakeOverThirtyDays(benchmark::State& state) {
    static const Folder source;
    WriteWholeFile(source.File(), ThirtyDayMinuteFile(kNow));
    Consolidation(state, source, kNow);
}
BENCHMARK(BM_TakeOverThirtyDays)->Unit(benchmark::kMillisecond);

// The reference: the hours' file of two years, which a consolidation trims, written plainly
// (open, write, fsync, close).
void BM_PlainWriteOfTheHoursFile(benchmark::State& state) {
    const std::string text =
        ReadWholeFile((fs::path(TwoYears().File()).parent_path() / "history-hours.csv").string());
    const Folder folder;
    for (auto _ : state) {
        const int fd = ::open(folder.File().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
        ::fsync(fd);
        ::close(fd);
    }
}
BENCHMARK(BM_PlainWriteOfTheHoursFile)->Unit(benchmark::kMillisecond);

// A minute's end at a pass, six services: one append to the full files.
void BM_AppendAMinuteOfSix(benchmark::State& state) {
    const Folder folder;
    TwoYears().CopyTo(folder);
    KeptHistory kept(folder.File(), kBenchServiceNames);
    kept.Start(kNow, true);
    kept.FinishReading();
    WallClock::time_point at = kNow;
    for (auto _ : state) {
        for (int service = 0; service < kTagServiceCount; ++service) {
            kept.history().Add(service, at, true, 0, microseconds(21'000));
        }
        at += minutes(1);
        benchmark::DoNotOptimize(kept.AtPass(at, kKeep));
    }
}
BENCHMARK(BM_AppendAMinuteOfSix)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Sizes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
