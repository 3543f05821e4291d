// SPDX-License-Identifier: GPL-3.0-or-later
// The history's files: what a spreadsheet's CSV reader makes of them, what a restart reads back,
// the take-over of a minute-only file, the minutes' hourly files removed whole, what is
// consolidated and when a file is rewritten, lines it does not understand, and a file that is no
// history kept aside for a new one.
#include "system/history_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "system/file_descriptor.h"
#include "tests/support/file_text.h"
#include "tests/support/read_only_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// A service number given to Add is an index into this list: 0 is echo, 1 discard, 2 ftp, 5
// daytime. The files hold the names, so changing the order here changes the rows the tests expect.
// The tests use gopher as a service the program does not know, so it must stay out of the list.
const std::vector<std::string_view> kNames = {"echo",   "discard", "ftp",
                                              "telnet", "smtp",    "daytime"};
// A whole hour, 2027-01-01T12:00:00Z, so minutes 0 to 59 after it all fall in the one file that
// Noon() names. The expected rows spell this date out, so it can't be moved without them.
const WallClock::time_point kNoon = sys_days(year(2027) / 1 / 1) + hours(12);
constexpr auto kKeep = [] { return true; };

// All of a service's conversations and failures the history keeps.
HistoryPeriod SpanTotals(KeptHistory& kept, int service) {
    // Folds every period of the service into one, whichever file its rows came from. A row counted
    // from two files at once shows up as too high a total, which is what the tests on cut-short
    // writes look for.
    HistoryPeriod total;
    for (const HistoryPeriod& period : kept.history().Periods(
             service, 0, std::numeric_limits<MinuteNumber>::max(), HistoryResolution::Days)) {
        total = Combined(total, period);
    }
    return total;
}

// Each test starts with no history folder at all. A test that plants files creates the folder
// first; the others leave that to the history's own first write.
class HistoryFile : public testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "state" / "tethrin";
        // Deletes whatever stands at state/tethrin under XDG_CONFIG_HOME, so the variable must be
        // set and must name a folder made for the tests.
        fs::remove_all(m_folder);
        // The path given to every KeptHistory. New rows do not land in this file but in the hourly
        // files beside it; a file found here is one from before, to be taken over.
        m_path = (m_folder / "history.csv").string();
    }

    // Two services over two minutes: echo answers, ftp is refused once.
    static void TwoMinutes(LinkHistory& history) {
        // The two echo times average to 2.000 ms with 1.500 and 2.500 as the edges. The refused
        // ftp call also passes a time, 200 us, yet its row must have empty time fields: a failure
        // counts but is not timed. The last call falls at 12:01:01 and so begins a second minute.
        history.Add(0, kNoon + seconds(1), true, 0, microseconds(1500));
        history.Add(0, kNoon + seconds(31), true, 0, microseconds(2500));
        history.Add(2, kNoon + seconds(2), false, 10061, microseconds(200));
        history.Add(0, kNoon + seconds(61), true, 0, microseconds(12345));
    }

    // Read back as at a start, the read waited for.
    static KeptHistory::Trouble Started(KeptHistory& kept, WallClock::time_point now) {
        // Start only sets the read going; the rows and any trouble are complete once FinishReading
        // returns. Without that wait a test would race the reading thread.
        kept.Start(now, true);
        return kept.FinishReading();
    }

    std::string Hours() const { return (m_folder / "history-hours.csv").string(); }
    // The minutes' file of 2027-01-01's noon hour.
    std::string Noon() const { return (m_folder / "history-minutes-20270101T12Z.csv").string(); }
    std::string Days() const { return (m_folder / "history-days.csv").string(); }

    std::vector<fs::path> FilesBeside() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            files.push_back(entry.path());
        }
        // A directory is listed in no particular order, so the paths are sorted to give the same
        // result on each run.
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path m_folder;
    std::string m_path;
};

// Runs a shell command and returns what it printed. A command that exits with an error or is
// killed gets "failed: " before its output, so that a comparison with the expected text can't pass
// by chance. Only standard output is caught; the error output goes to the test's own.
std::string OutputOf(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[512];
    // Reads to the end of the output before pclose. A line longer than 511 characters comes in
    // pieces, which the appending joins again.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    const int status = ::pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "failed: " + out;
}

TEST_F(HistoryFile, APlainCsvReaderReadsEveryRowAndField) {
    KeptHistory kept(m_path, kNames);
    ASSERT_EQ(Started(kept, kNoon).readError, 0);
    TwoMinutes(kept.history());
    // The pass comes at 12:01:30, in the middle of the second minute, so that minute's row rests
    // on AtExit. The reader below runs while this history still exists, so the rows must have
    // reached the file by then and not wait for the destructor.
    EXPECT_EQ(kept.AtPass(kNoon + seconds(90), kKeep).writeError, 0);
    EXPECT_EQ(kept.AtExit(true).writeError, 0);

    // DictReader gives None for a field a row lacks, and join fails on None, so a row that is too
    // short ends the script with an error. The bars keep empty fields visible: ftp's three missing
    // times show as four bars in a row.
    const std::string script =
        "import csv, sys\n"
        "with open(sys.argv[1], newline='') as f:\n"
        "    r = csv.DictReader(f)\n"
        "    print(','.join(r.fieldnames))\n"
        "    for row in r:\n"
        "        print('|'.join(row[k] for k in r.fieldnames))\n";
    // Written only after the pass, when the history has made the folder that SetUp removed.
    const std::string scriptPath = (m_folder / "read.py").string();
    WriteWholeFile(scriptPath, script);
    EXPECT_EQ(OutputOf("python3 " + scriptPath + " " + Noon()),
              "minute,service,conversations,failures,min_ms,avg_ms,max_ms,last_error\n"
              "2027-01-01T12:00:00Z|echo|2|0|1.500|2.000|2.500|0\n"
              "2027-01-01T12:00:00Z|ftp|1|1||||10061\n"
              "2027-01-01T12:01:00Z|echo|1|0|12.345|12.345|12.345|0\n");
}

TEST_F(HistoryFile, ARestartReadsItBackRewritesNothingAndCutsACutRowBackAtItsFirstAppend) {
    {
        // The block ends the first run before its file is changed and read by the second.
        KeptHistory kept(m_path, kNames);
        Started(kept, kNoon);
        TwoMinutes(kept.history());
        kept.AtExit(true);
    }
    const std::string written = ReadWholeFile(Noon());
    // Half a row with no line end, as a write that was cut off leaves it.
    WriteWholeFile(Noon(), written + "2027-01-01T12:05:00Z,ec");
    struct stat before {};
    ASSERT_EQ(::stat(Noon().c_str(), &before), 0);

    KeptHistory again(m_path, kNames);
    const KeptHistory::Trouble trouble = Started(again, kNoon + minutes(10));
    EXPECT_TRUE(trouble.keptAside.empty());
    EXPECT_EQ(trouble.readError, 0);
    // Echo and ftp at 12:00 and echo at 12:01; the half row does not count, and it is not reported
    // as trouble either.
    EXPECT_EQ(again.history().Rows().size(), 3u);
    struct stat after {};
    ASSERT_EQ(::stat(Noon().c_str(), &after), 0);
    // A replacement by rename would give the path a new inode, so an equal number shows the file
    // was left in place.
    EXPECT_EQ(after.st_ino, before.st_ino) << "a start replaces no file";

    again.history().Add(0, kNoon + minutes(10), true, 0, microseconds(1000));
    EXPECT_EQ(again.AtPass(kNoon + minutes(11), kKeep).writeError, 0);
    // The half row must go before the new one is added. Otherwise the two would run together into
    // one line, "...,ec2027-01-01T12:10:00Z,...", and the new row would be lost with it.
    EXPECT_EQ(ReadWholeFile(Noon()),
              written + "2027-01-01T12:10:00Z,echo,1,0,1.000,1.000,1.000,0\n");
}

// What the program wrote until now: minutes only, 30 days of them (one row an hour here).
TEST_F(HistoryFile, AThirtyDayMinuteFileIsTakenOverWithNothingLost) {
    fs::create_directories(m_folder);
    const MinuteNumber now = MinuteOf(kNoon);
    std::string text = std::string(kHistoryHeader) + "\n";
    std::uint64_t conversations = 0, failures = 0;
    // Runs from 43200 minutes ago down to 60 in steps of 60, oldest first as in a real file: 720
    // rows, each in an hour of its own.
    for (MinuteNumber ago = 30 * 24 * 60; ago >= 60; ago -= 60) {
        const MinuteRow row{.minute = now - ago,
                            .minimumUs = 1000,
                            .averageUs = 1000 + ago % 7,
                            .maximumUs = 2000,
                            .conversations = 1 + ago % 5,
                            .failures = ago % 3 == 0 ? 1u : 0u,
                            .lastError = static_cast<std::uint16_t>(ago % 3 == 0 ? 10060 : 0)};
        // Summed apart from the history's own code, to compare with what comes back after the
        // take-over.
        conversations += row.conversations;
        failures += row.failures;
        text += HistoryLine(row, kNames);
    }
    WriteWholeFile(m_path, text);

    KeptHistory kept(m_path, kNames);
    Started(kept, kNoon);
    EXPECT_EQ(ReadWholeFile(m_path), text) << "nothing written at start";
    EXPECT_FALSE(fs::exists(Hours()));
    // The take-over happens at a pass that has something to write. This conversation ends a minute
    // by 12:01 and so sets it off.
    kept.history().Add(0, kNoon, true, 0, microseconds(500));
    const KeptHistory::Trouble trouble = kept.AtPass(kNoon + minutes(1), kKeep);
    EXPECT_EQ(trouble.writeError, 0);
    EXPECT_TRUE(trouble.wrote);

    EXPECT_FALSE(fs::exists(m_path)) << "gone once its rows are in the other files";

    // Read again from the files alone: the same counts, the minutes' files holding 48 hours.
    KeptHistory again(m_path, kNames);
    Started(again, kNoon + minutes(1));
    std::uint64_t readConversations = 0, readFailures = 0;
    // The span begins a day before the oldest row and ends just past the noon minute, so nothing
    // falls outside it. Minutes are asked for, but the rows by now held as hours must be in the
    // answer too, or the sums fall short.
    for (const HistoryPeriod& period :
         again.history().Periods(0, now - 31 * 24 * 60, now + 1, HistoryResolution::Minutes)) {
        readConversations += period.conversations;
        readFailures += period.failures;
    }
    // The one more is the conversation added at noon.
    EXPECT_EQ(readConversations, conversations + 1);
    EXPECT_EQ(readFailures, failures);
    // 48 hours of minutes, 12:00 two days ago the first; the 672 hours before as hours.
    EXPECT_EQ(again.history().Rows().front().minute, now - 48 * 60);
    // The 48 old rows from 2880 to 60 minutes ago, and the new one at noon. The rows from 43200 to
    // 2940 minutes ago make the 672 hours: (43200 - 2940) / 60 + 1.
    EXPECT_EQ(again.history().Rows().size(), 49u);
    EXPECT_EQ(again.history().Rows(HistoryResolution::Hours).size(), 672u);
    const std::string minutesText = MinuteFilesText(m_folder.string());
    // The rows lie in 49 hourly files, but the joined text is expected to have a single header
    // line, hence the one added.
    EXPECT_EQ(std::count(minutesText.begin(), minutesText.end(), '\n'),
              static_cast<long>(again.history().Rows().size() + 1));
    EXPECT_EQ(ReadWholeFile(Hours()).substr(0, 5), "hour,");
}

TEST_F(HistoryFile, WhatItDoesNotKnowIsKeptAndABadLineSetAsideNotTheRest) {
    const std::string header(kHistoryHeader);
    const std::string echo0 = "2027-01-01T12:00:00Z,echo,1,0,1.000,1.000,1.000,0";
    const std::string echo2 = "2027-01-01T12:02:00Z,echo,2,1,3.000,3.000,3.000,10061";
    // The minute at 12:00 comes again (the clock set back): the file is rewritten to merge it.
    const std::string merged0 = "2027-01-01T12:00:00Z,echo,2,0,1.000,1.500,2.000,0";
    // In each case, rows is how many the start understands, rewritten is the file after a pass
    // that merges a 2 ms conversation into 12:00, and skipped is what went to the file of skipped
    // lines. In the case with a later column, the row with the extra field is not counted and
    // stays as it is, so the new 12:00 row stands before it and is not merged. A row with 1
    // conversation and 2 failures can't be true and is set aside like a line that is no row.
    const struct {
        const char* name;
        std::string text;
        std::size_t rows;
        std::string rewritten;
        std::string skipped;
    } cases[] = {
        {"an unknown service, kept in its place",
         header + "\n" + echo0 + "\n2027-01-01T12:01:00Z,gopher,9,0,,,,0\n" + echo2 + "\n", 2,
         header + "\n" + merged0 + "\n2027-01-01T12:01:00Z,gopher,9,0,,,,0\n" + echo2 + "\n", ""},
        {"a later program's column", header + ",jitter_ms\n" + echo0 + ",0.1\n" + echo2 + "\n", 1,
         header + ",jitter_ms\n2027-01-01T12:00:00Z,echo,1,0,2.000,2.000,2.000,0\n" + echo0 +
             ",0.1\n" + echo2 + "\n",
         ""},
        {"a bad line in the middle", header + "\n" + echo0 + "\nthis is no row\n" + echo2 + "\n", 2,
         header + "\n" + merged0 + "\n" + echo2 + "\n", "this is no row\n"},
        {"a row that does not add up",
         header + "\n" + echo0 + "\n2027-01-01T12:01:00Z,echo,1,2,,,,0\n" + echo2 + "\n", 2,
         header + "\n" + merged0 + "\n" + echo2 + "\n", "2027-01-01T12:01:00Z,echo,1,2,,,,0\n"},
        {"CRLF line ends", header + "\r\n" + echo0 + "\r\n" + echo2 + "\r\n", 2,
         header + "\n" + merged0 + "\n" + echo2 + "\n", ""},
    };
    for (const auto& c : cases) {
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        WriteWholeFile(Noon(), c.text);
        KeptHistory kept(m_path, kNames);
        const KeptHistory::Trouble trouble = Started(kept, kNoon + minutes(3));
        EXPECT_TRUE(trouble.keptAside.empty()) << c.name;
        EXPECT_EQ(kept.history().Rows().size(), c.rows) << c.name;

        // Echo has 1.000 ms at 12:00 already. With these 2.000 ms the minute becomes 2
        // conversations with an average of 1.500, the merged row expected above. Where the old row
        // was not understood, the new one stands alone at 2.000.
        kept.history().Add(0, kNoon + seconds(5), true, 0, microseconds(2000));
        EXPECT_EQ(kept.AtPass(kNoon + minutes(3), kKeep).writeError, 0) << c.name;
        // The file is cleaned only by this rewrite: the bad lines leave it, and CRLF line ends
        // become plain ones.
        EXPECT_EQ(ReadWholeFile(Noon()), c.rewritten) << c.name;
        EXPECT_EQ(ReadWholeFile((m_folder / "history-skipped.txt").string()), c.skipped) << c.name;
    }
}

// Read at midnight, where every edge falls on a minute: a row exactly at its file's edge is kept
// as it is, one a minute older goes on to the coarser file's resolution or, past 2 years, away.
TEST_F(HistoryFile, RowsAtTheirFilesEdgesAreKeptWhenRead) {
    const WallClock::time_point midnight = sys_days(year(2029) / 3 / 1);
    const MinuteNumber now = MinuteOf(midnight);
    // The count of conversations serves as a tag from 1 to 6 here, so that each row can be found
    // again after it has moved to another resolution.
    const auto line = [](MinuteNumber minute, int conversations) {
        return HistoryLine(MinuteRow{.minute = minute,
                                     .minimumUs = 1000,
                                     .averageUs = 1000,
                                     .maximumUs = 1000,
                                     .conversations = static_cast<std::uint32_t>(conversations)},
                           kNames);
    };
    constexpr MinuteNumber kDay = 24 * 60;
    fs::create_directories(m_folder);
    // Each of the three files gets one row just past its edge and one exactly on it: 48 hours for
    // minutes, 90 days for hours, 730 days for days.
    WriteWholeFile(m_path, std::string(kHistoryHeader) + "\n" + line(now - 48 * 60 - 1, 1) +
                               line(now - 48 * 60, 2));
    WriteWholeFile(Hours(), HistoryHeader(HistoryResolution::Hours) + "\n" +
                                line(now - 90 * kDay - 60, 3) + line(now - 90 * kDay, 4));
    WriteWholeFile(Days(), HistoryHeader(HistoryResolution::Days) + "\n" +
                               line(now - 731 * kDay, 5) + line(now - 730 * kDay, 6));
    KeptHistory kept(m_path, kNames);
    Started(kept, midnight);
    // Lists each row as its age in minutes and its tag, which is easier to check against the edges
    // than dates.
    const auto counts = [&](HistoryResolution resolution) {
        std::vector<std::pair<MinuteNumber, std::uint32_t>> rows;
        for (const MinuteRow& row : kept.history().Rows(resolution)) {
            rows.emplace_back(now - row.minute, row.conversations);
        }
        return rows;
    };
    using Ages = std::vector<std::pair<MinuteNumber, std::uint32_t>>;
    EXPECT_EQ(counts(HistoryResolution::Minutes), (Ages{{48 * 60, 2}}));
    // The minute 48 hours and 1 minute ago is 23:59, and its hour began at 23:00, 49 hours before
    // midnight. So tag 1 turns up here with that age.
    EXPECT_EQ(counts(HistoryResolution::Hours), (Ages{{90 * kDay, 4}, {49 * 60, 1}}));
    // The hour just past 90 days ago belongs to the day that began 91 days ago, where tag 3 lands.
    // Tag 5, at 731 days, is past the last edge and must be gone.
    EXPECT_EQ(counts(HistoryResolution::Days), (Ages{{730 * kDay, 6}, {91 * kDay, 3}}));
}

// An hour's minutes go to the hours' file 48 hours after that hour ends, and then their own file
// goes whole: nothing else is rewritten, and the minutes on disk are never more than those kept.
TEST_F(HistoryFile, AnHoursMinutesFileGoesWholeOnceTheHoursHoldIt) {
    KeptHistory kept(m_path, kNames);
    Started(kept, kNoon);
    // Two conversations in the noon hour and one at 13:00, which makes two minutes' files. Only
    // the first of them may go in the passes below.
    for (const int minute : {0, 30, 60}) {
        kept.history().Add(0, kNoon + minutes(minute), true, 0, microseconds(1000));
    }
    ASSERT_EQ(kept.AtPass(kNoon + minutes(61), kKeep).writeError, 0);
    const std::string one = (m_folder / "history-minutes-20270101T13Z.csv").string();
    const std::string oneText = ReadWholeFile(one);
    struct stat before {};
    ASSERT_EQ(::stat(one.c_str(), &before), 0);
    // The noon hour ends at 13:00, one hour after noon, so its 48 hours are over exactly 49 hours
    // after noon. The cases stand a minute before that moment, on it and a minute after. The 13:00
    // hour would follow only at 50 hours.
    const struct {
        minutes after;  // since noon
        bool noonKept;
    } cases[] = {
        {hours(48) + minutes(59), true}, {hours(49), false}, {hours(49) + minutes(1), false}};
    for (const auto& c : cases) {
        // A conversation to end a minute at the pass, of a service the rest does not count.
        kept.history().Add(5, kNoon + c.after - minutes(1), true, 0, microseconds(1000));
        ASSERT_EQ(kept.AtPass(kNoon + c.after, kKeep).writeError, 0);
        EXPECT_EQ(fs::exists(Noon()), c.noonKept) << c.after.count();
        struct stat now {};
        ASSERT_EQ(::stat(one.c_str(), &now), 0);
        // The inode shows the file was not replaced, and the text below that nothing was added to
        // it.
        EXPECT_EQ(now.st_ino, before.st_ino) << "the next hour's file is not rewritten";
        EXPECT_EQ(ReadWholeFile(one), oneText);
    }
    EXPECT_EQ(ReadWholeFile(Hours()), HistoryHeader(HistoryResolution::Hours) +
                                          "\n2027-01-01T12:00:00Z,echo,2,0,1.000,1.000,1.000,0\n");
    KeptHistory again(m_path, kNames);
    Started(again, kNoon + hours(49) + minutes(1));
    // Two from the noon row in the hours' file and one from the 13:00 minutes' file.
    EXPECT_EQ(SpanTotals(again, 0).conversations, 3u) << "every conversation once";
}

// The minutes' file of before goes once its rows are in the hourly files, leaving what this
// program does not know. Cut short between the two, the next start counts each row once.
TEST_F(HistoryFile, TheMinutesFileOfBeforeGoesOnceItsRowsAreWrittenCountedOnceIfCutShort) {
    fs::create_directories(m_folder);
    const std::string header(kHistoryHeader);
    const std::string earlier = "2027-01-01T11:30:00Z,echo,1,0,1.000,1.000,1.000,0";
    const std::string gopher = "2027-01-01T12:01:00Z,gopher,9,0,,,,0";
    const std::string noon = "2027-01-01T12:10:00Z,echo,2,0,1.000,1.000,1.000,0";
    // Four kinds of line in one old file: a row whose hour has no file yet, one of an unknown
    // service, one that is no row, and one that is already in the noon hour's file.
    WriteWholeFile(m_path, header + "\n" + earlier + "\n" + gopher + "\nno row\n" + noon + "\n");
    // The noon hour's file was written before the program stopped.
    WriteWholeFile(Noon(), header + "\n" + noon + "\n");
    KeptHistory kept(m_path, kNames);
    Started(kept, kNoon + minutes(30));
    EXPECT_EQ(kept.history().Rows().size(), 2u);
    // 1 at 11:30 and 2 at 12:10. Counting the 12:10 row from both files would make it 5.
    EXPECT_EQ(SpanTotals(kept, 0).conversations, 3u);

    kept.history().Add(0, kNoon + minutes(30), true, 0, microseconds(1000));
    ASSERT_EQ(kept.AtPass(kNoon + minutes(31), kKeep).writeError, 0);
    // The 11:30 row has moved to its own hour's file, and the 12:10 row is not written a second
    // time.
    EXPECT_EQ(MinuteFilesText(m_folder.string()),
              header + "\n" + earlier + "\n" + noon +
                  "\n2027-01-01T12:30:00Z,echo,1,0,1.000,1.000,1.000,0\n");
    // The gopher row has no place in the new files, so the old file stays to hold it. Without such
    // a row it would be removed.
    EXPECT_EQ(ReadWholeFile(m_path), header + "\n" + gopher + "\n");
    EXPECT_EQ(ReadWholeFile((m_folder / "history-skipped.txt").string()), "no row\n");
}

// Consolidation writes the coarser file first. Cut short before the finer one was rewritten, the
// next start counts the hour once, from the hours' file.
TEST_F(HistoryFile, ARowInTwoFilesAfterACutConsolidationIsCountedOnce) {
    fs::create_directories(m_folder);
    // Began 50 hours before the start and ended 49 hours before it, so its minutes are due to be
    // held as hours.
    const MinuteNumber hour = MinuteOf(kNoon) - 50 * 60;
    std::string minutesText = std::string(kHistoryHeader) + "\n";
    // Three minutes with 2 conversations each, the same 6 that the hours' file below already has
    // for this hour.
    for (MinuteNumber m = 0; m < 60; m += 20) {
        minutesText += HistoryLine(MinuteRow{.minute = hour + m, .conversations = 2}, kNames);
    }
    // Belongs to the next hour, which the hours' file does not have yet. It must still be counted,
    // so dropping all old minutes would be as wrong as counting them all.
    minutesText += HistoryLine(MinuteRow{.minute = hour + 60, .conversations = 1}, kNames);
    WriteWholeFile(m_path, minutesText);
    WriteWholeFile(Hours(), HistoryHeader(HistoryResolution::Hours) + "\n" +
                                HistoryLine(MinuteRow{.minute = hour, .conversations = 6}, kNames));
    KeptHistory kept(m_path, kNames);
    Started(kept, kNoon);
    std::uint64_t total = 0;
    for (const HistoryPeriod& period :
         kept.history().Periods(0, hour, MinuteOf(kNoon), HistoryResolution::Hours)) {
        total += period.conversations;
    }
    // 6 for the hour in both files and 1 for the hour after. Counting both files in full would
    // give 13.
    EXPECT_EQ(total, 7u);
}

TEST_F(HistoryFile, AMinuteWrittenAgainAfterTheClockWentBackIsMergedInOrder) {
    KeptHistory kept(m_path, kNames);
    Started(kept, kNoon);
    // Leaves one row for echo and one for discard in each of 12:00, 12:01 and 12:02, written pass
    // by pass.
    for (int minute = 0; minute < 3; ++minute) {
        kept.history().Add(0, kNoon + minutes(minute), true, 0, microseconds(1000));
        kept.history().Add(1, kNoon + minutes(minute), true, 0, microseconds(1000));
        kept.AtPass(kNoon + minutes(minute + 1), kKeep);
    }
    // Set back two minutes, then on again: 12:01 and 12:02 come twice.
    for (int minute = 1; minute < 5; ++minute) {
        // A failure without a time, so merging it raises the counts and sets the last error but
        // leaves the minute's times at 1.000. At 12:03 and 12:04 there is nothing to merge with,
        // and the times stay empty.
        kept.history().Add(1, kNoon + minutes(minute), false, 10060, std::nullopt);
        EXPECT_EQ(kept.AtPass(kNoon + minutes(minute + 1), kKeep).writeError, 0);
    }
    EXPECT_EQ(ReadWholeFile(Noon()),
              std::string(kHistoryHeader) +
                  "\n"
                  "2027-01-01T12:00:00Z,echo,1,0,1.000,1.000,1.000,0\n"
                  "2027-01-01T12:00:00Z,discard,1,0,1.000,1.000,1.000,0\n"
                  "2027-01-01T12:01:00Z,echo,1,0,1.000,1.000,1.000,0\n"
                  "2027-01-01T12:01:00Z,discard,2,1,1.000,1.000,1.000,10060\n"
                  "2027-01-01T12:02:00Z,echo,1,0,1.000,1.000,1.000,0\n"
                  "2027-01-01T12:02:00Z,discard,2,1,1.000,1.000,1.000,10060\n"
                  "2027-01-01T12:03:00Z,discard,1,1,,,,10060\n"
                  "2027-01-01T12:04:00Z,discard,1,1,,,,10060\n");
}

TEST_F(HistoryFile, AFileThatIsNoHistoryIsKeptAsideAndANewOneBegun) {
    // The binary text is given with its length of 10, as it would otherwise end at its first zero
    // byte. The literal is split after \x7f because the E that follows would be read as one more
    // hex digit.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"another program's table", "date,value\n2027-01-01,4\n"},
        {"the hours' file in the minutes' place",
         "hour,service,conversations,failures,min_ms,avg_ms,max_ms,last_error\n"},
        {"binary", std::string("\x7f"
                               "ELF\x02\x01\x01\0\0\0",
                               10)},
    };
    for (const auto& c : cases) {
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        WriteWholeFile(m_path, c.text);
        KeptHistory kept(m_path, kNames);
        const KeptHistory::Trouble trouble = Started(kept, kNoon);
        // An assertion that ends the test, as the lines below read the file at this path.
        ASSERT_FALSE(trouble.keptAside.empty()) << c.name;
        EXPECT_EQ(ReadWholeFile(trouble.keptAside), c.text) << c.name;
        EXPECT_EQ(fs::path(trouble.keptAside).parent_path(), m_folder);
        EXPECT_EQ(fs::path(trouble.keptAside).extension(), ".csv");

        TwoMinutes(kept.history());
        kept.AtPass(kNoon + minutes(5), kKeep);
        EXPECT_EQ(ReadWholeFile(Noon()).substr(0, kHistoryHeader.size() + 1),
                  std::string(kHistoryHeader) + "\n")
            << c.name;
        // The file put aside and the noon hour's file. The foreign file was moved, not copied, so
        // nothing is left under its old name.
        EXPECT_EQ(FilesBeside().size(), 2u) << c.name;
    }
}

TEST_F(HistoryFile, AForeignFileThatCannotBePutAsideIsLeftAlone) {
    if (::geteuid() != 0 || !EnterOwnMountNamespace()) {
        GTEST_SKIP() << "needs root, for a read-only mount of its own";
    }
    fs::create_directories(m_folder);
    const std::string foreign = "date,value\n2027-01-01,4\n";
    WriteWholeFile(m_path, foreign);
    KeptHistory kept(m_path, kNames);
    KeptHistory::Trouble trouble;
    int writeError = 0;
    {
        // The folder is read-only just within this block. Started waits for the read to finish, so
        // the attempt to put the file aside is over, and has failed, before the folder can be
        // written again.
        const ReadOnlyFolder readOnly(m_folder.string());
        ASSERT_TRUE(readOnly.Mounted()) << std::strerror(readOnly.Error());
        trouble = Started(kept, kNoon);
    }
    TwoMinutes(kept.history());
    // The error from the start still stands: the foreign file is not moved later on, and each pass
    // goes on reporting it, though the rows themselves are written.
    writeError = kept.AtPass(kNoon + minutes(5), kKeep).writeError;
    EXPECT_TRUE(trouble.keptAside.empty());
    EXPECT_EQ(trouble.readError, EROFS);
    EXPECT_EQ(writeError, EROFS) << "the folder is writable again, the file still not ours";
    EXPECT_EQ(ReadWholeFile(m_path), foreign);
    // The history goes on beside it, added to and never rewritten for it.
    struct stat before {};
    ASSERT_EQ(::stat(Noon().c_str(), &before), 0);
    kept.history().Add(0, kNoon + minutes(5), true, 0, microseconds(1000));
    EXPECT_EQ(kept.AtPass(kNoon + minutes(6), kKeep).writeError, EROFS);
    struct stat after {};
    ASSERT_EQ(::stat(Noon().c_str(), &after), 0);
    // The same inode means that the new row was added to the file. A lasting error must not make
    // each pass write everything anew.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadWholeFile(Noon()), std::string(kHistoryHeader) +
                                         "\n2027-01-01T12:00:00Z,echo,2,0,1.500,2.000,2.500,0\n"
                                         "2027-01-01T12:00:00Z,ftp,1,1,,,,10061\n"
                                         "2027-01-01T12:01:00Z,echo,1,0,12.345,12.345,12.345,0\n"
                                         "2027-01-01T12:05:00Z,echo,1,0,1.000,1.000,1.000,0\n");
    EXPECT_EQ(ReadWholeFile(m_path), foreign);
}

TEST_F(HistoryFile, KeptOffNothingIsReadOrWrittenAndKeepIsAskedOnlyWhenAMinuteEnds) {
    fs::create_directories(m_folder);
    const std::string earlier =
        std::string(kHistoryHeader) + "\n2027-01-01T11:00:00Z,echo,1,0,1.000,1.000,1.000,0\n";
    WriteWholeFile(m_path, earlier);
    KeptHistory kept(m_path, kNames);
    kept.Start(kNoon, false);
    // With keeping off there is no read to wait for, so this returns without trouble, and the row
    // in the file stays unknown to the history.
    EXPECT_EQ(kept.FinishReading().readError, 0);
    EXPECT_TRUE(kept.history().Rows().empty());

    int asked = 0;
    bool keep = false;
    // Counts how often it is asked and answers with the current value of keep, which the test
    // changes halfway.
    const auto keepNow = [&] {
        ++asked;
        return keep;
    };
    kept.history().Add(0, kNoon + seconds(1), true, 0, microseconds(900));
    kept.AtPass(kNoon + seconds(30), keepNow);
    EXPECT_EQ(asked, 0) << "no minute ended yet";
    // The 12:00 minute has ended, so the question comes, and the answer no leaves the file as it
    // was. The row stays in memory and is written later, once keeping is on.
    kept.AtPass(kNoon + seconds(61), keepNow);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadWholeFile(m_path), earlier);

    // Turned on: the file's rows join this run's, and both are in the file.
    keep = true;
    kept.history().Add(0, kNoon + seconds(62), true, 0, microseconds(700));
    // This pass first hears yes and starts reading the earlier file. Writing before that is done
    // could miss the rows already there, so it waits for a later pass.
    kept.AtPass(kNoon + seconds(121), keepNow);
    EXPECT_EQ(ReadWholeFile(m_path), earlier) << "read first, on a thread of its own";
    kept.FinishReading();
    kept.history().Add(0, kNoon + seconds(122), true, 0, microseconds(800));
    kept.AtPass(kNoon + seconds(181), keepNow);
    // The 11:00 row from the file and this run's 12:00, 12:01 and 12:02, the first of which was
    // gathered while keeping was off.
    EXPECT_EQ(kept.history().Rows().size(), 4u);
    EXPECT_EQ(MinuteFilesText(m_folder.string()),
              earlier +
                  "2027-01-01T12:00:00Z,echo,1,0,0.900,0.900,0.900,0\n"
                  "2027-01-01T12:01:00Z,echo,1,0,0.700,0.700,0.700,0\n"
                  "2027-01-01T12:02:00Z,echo,1,0,0.800,0.800,0.800,0\n");
    EXPECT_FALSE(fs::exists(m_path));
}

// Root (sudo tethrin) in a user's folder: the history stays the user's to write.
TEST_F(HistoryFile, MadeByRootInAUsersFolderItIsTheUsers) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    // Needs no account behind it, as chown takes a bare number.
    constexpr uid_t kUser = 4321;
    fs::create_directories(m_folder);
    ASSERT_EQ(::chown(m_folder.c_str(), kUser, kUser), 0);
    KeptHistory kept(m_path, kNames);
    Started(kept, kNoon);
    TwoMinutes(kept.history());
    ASSERT_EQ(kept.AtPass(kNoon + minutes(5), kKeep).writeError, 0);
    struct stat st {};
    ASSERT_EQ(::stat(Noon().c_str(), &st), 0);
    // The file takes the owner of its folder, not the user id the program runs under. Otherwise
    // the user's own later runs could not write to it.
    EXPECT_EQ(st.st_uid, kUser);
}

}  // namespace

// Root's own test: a small disk of the test's own (a tmpfs in its mount namespace), filled and
// freed again.
TEST(HistoryFileOnAFullDisk, ARowCutShortIsTakenBackAndAllWrittenOnceThereIsRoomAgain) {
    if (::geteuid() != 0 || !EnterOwnMountNamespace()) {
        GTEST_SKIP() << "needs root, for a disk of its own";
    }
    const fs::path folder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "small-disk";
    fs::create_directories(folder);
    // Small enough to fill at once, and full for this test alone, not for the rest of the system.
    ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    const std::string path = (folder / "history.csv").string();
    KeptHistory kept(path, kNames);
    kept.Start(kNoon, true);
    kept.FinishReading();
    // Twenty minutes of six services at each pass: more than what is left of a page.
    int minute = 0;
    // Adds 20 minutes times 6 services, 120 rows of about 50 bytes, so some 6000 bytes at each
    // call. The minute runs on from call to call: the four calls cover 12:00 to 13:19.
    const auto twentyMinutes = [&] {
        for (const int end = minute + 20; minute < end; ++minute) {
            for (int service = 0; service < 6; ++service) {
                kept.history().Add(service, kNoon + minutes(minute), true, 0,
                                   microseconds(1000 + minute));
            }
        }
        return kept.AtPass(kNoon + minutes(minute), kKeep);
    };
    ASSERT_EQ(twentyMinutes().writeError, 0);
    {
        // Closed at the end of the block. This matters for the removal further down, since a file
        // still open keeps its space even after its name is gone.
        const FileDescriptor filler(
            ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        const std::string page(4096, 'x');
        // Goes on through short writes and stops when the disk takes nothing more.
        while (::write(filler.get(), page.data(), page.size()) > 0) {
        }
    }
    const std::string before = MinuteFilesText(folder.string());
    // The second pass has the first one's unwritten rows to write as well as its own, and must
    // fail just as cleanly.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(twentyMinutes().writeError, ENOSPC);
        EXPECT_EQ(MinuteFilesText(folder.string()), before) << "cut back to its last whole row";
    }
    fs::remove(folder / "filler");
    // Has to write three calls' rows, 360 in all: the 240 that failed twice or once and its own
    // 120.
    const KeptHistory::Trouble again = twentyMinutes();
    EXPECT_EQ(again.writeError, 0);
    EXPECT_TRUE(again.wrote);

    KeptHistory read(path, kNames);
    read.Start(kNoon + minutes(minute), true);
    read.FinishReading();
    // 6 services over 80 minutes, read back by a second history from the files alone.
    EXPECT_EQ(read.history().Rows().size(), 6u * 80);
    // A row left cut in the middle of a file would have been set aside here at the read.
    EXPECT_FALSE(fs::exists(folder / "history-skipped.txt"));
    const std::string text = MinuteFilesText(folder.string());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6 * 80 + 1);
    ::umount2(folder.c_str(), MNT_DETACH);
}

// Root's own test: a link put in the history's place while the program runs.
TEST_F(HistoryFile, ALinkPlantedAfterStartIsFollowedOnlyWhenOursOrRootsAndToAHistory) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to plant another user's link";
    }
    // The first target is a proper history, so the link's owner alone is the reason for the
    // refusal. The second link is root's and is followed, but its target is no history, so the
    // link is put aside and the pass succeeds.
    const struct {
        const char* name;
        uid_t owner;
        std::string target;
        int writeError;
        bool keptAside;
    } cases[] = {
        {"another user's link to a history", 4321,
         std::string(kHistoryHeader) + "\n2027-01-01T11:00:00Z,echo,1,0,,,,0\n", EACCES, false},
        {"root's link to a file that is no history", 0, "not a history\n", 0, true},
    };
    for (const auto& c : cases) {
        fs::remove_all(m_folder);
        KeptHistory kept(m_path, kNames);
        Started(kept, kNoon);
        // Puts a first row in the real file, so that the link takes the place of a file this run
        // has already written to.
        kept.history().Add(0, kNoon, true, 0, microseconds(1000));
        ASSERT_EQ(kept.AtPass(kNoon + minutes(1), kKeep).writeError, 0) << c.name;

        const std::string outside = (m_folder.parent_path() / "outside.csv").string();
        WriteWholeFile(outside, c.target);
        fs::remove(Noon());
        fs::create_symlink(outside, Noon());
        // lchown changes the owner of the link itself; chown would follow it and change the
        // target.
        ASSERT_EQ(::lchown(Noon().c_str(), c.owner, c.owner), 0);
        kept.history().Add(0, kNoon + minutes(1), true, 0, microseconds(2000));
        const KeptHistory::Trouble trouble = kept.AtPass(kNoon + minutes(2), kKeep);
        EXPECT_EQ(trouble.writeError, c.writeError) << c.name;
        // Whether the link is refused or put aside, nothing may be written through it.
        EXPECT_EQ(ReadWholeFile(outside), c.target) << c.name;
        EXPECT_EQ(trouble.keptAside.empty(), !c.keptAside) << c.name;
        if (c.keptAside) {
            EXPECT_TRUE(fs::is_symlink(trouble.keptAside)) << "the link itself is put aside";
            EXPECT_FALSE(fs::is_symlink(Noon()));
            // The 12:00 row went away with the file the link replaced, yet it is here again: the
            // new file is written from the rows in memory, not just with the latest one.
            EXPECT_EQ(ReadWholeFile(Noon()),
                      std::string(kHistoryHeader) +
                          "\n2027-01-01T12:00:00Z,echo,1,0,1.000,1.000,1.000,0\n"
                          "2027-01-01T12:01:00Z,echo,1,0,2.000,2.000,2.000,0\n");
        }
        // Lies beside the history's folder, not in it, so the remove_all at the start of the next
        // case would not reach it.
        fs::remove(outside);
    }
}
