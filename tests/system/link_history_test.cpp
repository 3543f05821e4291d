// SPDX-License-Identifier: GPL-3.0-or-later
// The link's history on a fixed clock: conversations gathered into minute rows, the last hour,
// rows kept twice becoming one, the rows past thirty days dropped, and spans read as
// periods of a minute, an hour or a day.
#include "system/link_history.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

void PrintTo(const MinuteRow& row, std::ostream* out) {
    *out << "{minute " << row.minute << ", service " << int{row.service} << ", "
         << row.conversations << " of which " << row.failures << " failed, " << row.minimumUs << "/"
         << row.averageUs << "/" << row.maximumUs << " us, error " << row.lastError << "}";
}

void PrintTo(const HistoryPeriod& period, std::ostream* out) {
    *out << "{minute " << period.start << " for " << period.minutes << ", " << period.conversations
         << " of which " << period.failures << " failed, " << period.minimumUs << "/"
         << period.averageUs << "/" << period.maximumUs << " us, error " << period.lastError << "}";
}

namespace {

using namespace std::chrono;

// 2027-01-01T12:00:00Z.
const WallClock::time_point kNoon = sys_days(year(2027) / 1 / 1) + hours(12);
const MinuteNumber kNoonMinute = MinuteOf(kNoon);

struct Conversation {
    seconds at;  // after noon
    bool completed;
    int error;
    std::optional<microseconds> time;
};

Conversation Answered(int second, int us) {
    return {seconds(second), true, 0, microseconds(us)};
}
Conversation Failed(int second, int error) {
    return {seconds(second), false, error, microseconds(300)};
}

MinuteRow Row(MinuteNumber minute, int conversations, int failures, std::uint32_t minUs,
              std::uint32_t avgUs, std::uint32_t maxUs, int error, int service = 0) {
    return MinuteRow{minute,
                     minUs,
                     avgUs,
                     maxUs,
                     static_cast<std::uint16_t>(conversations),
                     static_cast<std::uint16_t>(failures),
                     static_cast<std::uint16_t>(error),
                     static_cast<std::uint8_t>(service)};
}

TEST(LinkHistory, ConversationsMakeOneRowPerServicePerMinute) {
    const struct {
        const char* name;
        std::vector<Conversation> conversations;
        std::vector<MinuteRow> rows;
    } cases[] = {
        {"answers: their minimum, mean and maximum",
         {Answered(1, 1000), Answered(20, 3000), Answered(59, 2000)},
         {Row(kNoonMinute, 3, 0, 1000, 2000, 3000, 0)}},
        {"a failure counts, and only the answers' times",
         {Answered(1, 1000), Failed(2, 10061), Answered(3, 3000), Failed(4, 10060)},
         {Row(kNoonMinute, 4, 2, 1000, 2000, 3000, 10060)}},
        {"only failures: no times", {Failed(5, 10061)}, {Row(kNoonMinute, 1, 1, 0, 0, 0, 10061)}},
        {"an answer that is not the expected one is a failure with no code",
         {{seconds(5), false, 0, microseconds(800)}},
         {Row(kNoonMinute, 1, 1, 0, 0, 0, 0)}},
        {"each minute its own row",
         {Answered(59, 1000), Answered(60, 5000), Answered(185, 7000)},
         {Row(kNoonMinute, 1, 0, 1000, 1000, 1000, 0),
          Row(kNoonMinute + 1, 1, 0, 5000, 5000, 5000, 0),
          Row(kNoonMinute + 3, 1, 0, 7000, 7000, 7000, 0)}},
        {"an answer without a time still counts",
         {{seconds(1), true, 0, std::nullopt}, Answered(2, 4000)},
         {Row(kNoonMinute, 2, 0, 4000, 4000, 4000, 0)}},
    };
    for (const auto& c : cases) {
        LinkHistory history(6);
        for (const Conversation& conversation : c.conversations) {
            history.Add(0, kNoon + conversation.at, conversation.completed, conversation.error,
                        conversation.time);
        }
        history.EndMinutesBefore(kNoon + minutes(10));
        EXPECT_EQ(std::vector<MinuteRow>(history.Rows().begin(), history.Rows().end()), c.rows)
            << c.name;
    }
}

TEST(LinkHistory, APassEndsOnlyTheMinutesBeforeItsOwn) {
    LinkHistory history(6);
    history.Add(2, kNoon + seconds(10), true, 0, microseconds(900));
    history.Add(0, kNoon + seconds(20), true, 0, microseconds(500));
    EXPECT_TRUE(history.EndMinutesBefore(kNoon + seconds(59)).empty());
    history.Add(0, kNoon + seconds(61), false, 10061, std::nullopt);

    const std::vector<MinuteRow> ended = history.EndMinutesBefore(kNoon + seconds(62));
    EXPECT_EQ(ended, (std::vector<MinuteRow>{Row(kNoonMinute, 1, 0, 500, 500, 500, 0, 0),
                                             Row(kNoonMinute, 1, 0, 900, 900, 900, 0, 2)}));
    EXPECT_EQ(history.Rows().size(), 2u);
    // The open minute is in the charts' rows, and ends at exit.
    EXPECT_EQ(history.RowsOf(0, kNoonMinute).size(), 2u);
    EXPECT_EQ(history.EndAllMinutes(),
              std::vector<MinuteRow>{Row(kNoonMinute + 1, 1, 1, 0, 0, 0, 10061, 0)});
    EXPECT_TRUE(history.EndAllMinutes().empty());
}

TEST(LinkHistory, RowsOlderThanThirtyDaysAreDropped) {
    const struct {
        const char* name;
        MinuteNumber age;  // in minutes before the pass's minute
        bool kept;
    } cases[] = {
        {"a minute ago", 1, true},
        {"a day ago", 24 * 60, true},
        {"thirty days ago to the minute", kKeptMinutes, true},
        {"a minute more", kKeptMinutes + 1, false},
        {"a year ago", 365 * 24 * 60, false},
    };
    for (const auto& c : cases) {
        LinkHistory history(6);
        history.Merge({Row(kNoonMinute - c.age, 1, 0, 10, 10, 10, 0)});
        history.EndMinutesBefore(kNoon);
        EXPECT_EQ(history.Rows().size(), c.kept ? 1u : 0u) << c.name;
    }
}

TEST(LinkHistory, AMinuteKeptTwiceBecomesOneRow) {
    LinkHistory history(6);
    // Rows out of order, as from a clock set back, and one minute from two runs.
    history.Merge({Row(kNoonMinute + 2, 2, 0, 100, 200, 300, 0),
                   Row(kNoonMinute, 4, 1, 1000, 2000, 3000, 10060),
                   Row(kNoonMinute + 2, 3, 1, 50, 500, 600, 10061),
                   Row(kNoonMinute + 2, 1, 1, 0, 0, 0, 0, 9)});  // no such service
    EXPECT_EQ(std::vector<MinuteRow>(history.Rows().begin(), history.Rows().end()),
              (std::vector<MinuteRow>{Row(kNoonMinute, 4, 1, 1000, 2000, 3000, 10060),
                                      Row(kNoonMinute + 2, 5, 1, 50, 350, 600, 10061)}));
}

TEST(LinkHistory, TheLastHourAddsUpItsMinutesAndTheOpenOne) {
    LinkHistory history(6);
    history.Merge({Row(kNoonMinute - 60, 50, 50, 0, 0, 0, 10061),  // an hour and more ago
                   Row(kNoonMinute - 59, 3, 1, 1000, 1000, 1000, 10060),
                   Row(kNoonMinute - 1, 1, 0, 4000, 4000, 4000, 0)});
    history.Add(0, kNoon + seconds(3), true, 0, microseconds(7000));

    const HourSummary hour = history.LastHour(0, kNoon + seconds(30));
    EXPECT_EQ(hour.conversations, 5u);
    EXPECT_EQ(hour.failures, 1u);
    EXPECT_EQ(hour.average, microseconds((2 * 1000 + 4000 + 7000) / 4));
    EXPECT_EQ(hour.last, microseconds(7000));
    EXPECT_EQ(history.LastHour(1, kNoon).conversations, 0u);
}

TEST(LinkHistory, ASpanReadsAsPeriodsOfTheResolutionAsked) {
    // 12:00 is a whole hour; kNoonMinute - 1 is in the hour before it.
    LinkHistory history(6);
    history.Merge({Row(kNoonMinute - 1, 2, 2, 0, 0, 0, 10061),
                   Row(kNoonMinute, 4, 1, 1000, 2000, 3000, 10060),
                   Row(kNoonMinute + 59, 2, 0, 500, 500, 500, 0),
                   Row(kNoonMinute + 60, 1, 0, 9000, 9000, 9000, 0),
                   Row(kNoonMinute, 7, 0, 10, 10, 10, 0, 3)});
    history.Add(0, kNoon + minutes(61), false, 10065, std::nullopt);  // still open

    const auto period = [](MinuteNumber start, MinuteNumber length, std::uint64_t conversations,
                           std::uint64_t failures, std::uint32_t minUs, std::uint32_t avgUs,
                           std::uint32_t maxUs, std::uint16_t error) {
        return HistoryPeriod{start, length, conversations, failures, minUs, avgUs, maxUs, error};
    };
    const struct {
        const char* name;
        MinuteNumber first;
        MinuteNumber end;
        HistoryResolution resolution;
        std::vector<HistoryPeriod> periods;
    } cases[] = {
        {"minutes, the open one last",
         kNoonMinute,
         kNoonMinute + 120,
         HistoryResolution::Minutes,
         {period(kNoonMinute, 1, 4, 1, 1000, 2000, 3000, 10060),
          period(kNoonMinute + 59, 1, 2, 0, 500, 500, 500, 0),
          period(kNoonMinute + 60, 1, 1, 0, 9000, 9000, 9000, 0),
          period(kNoonMinute + 61, 1, 1, 1, 0, 0, 0, 10065)}},
        {"the span's edges: its first minute in, its end out",
         kNoonMinute - 1,
         kNoonMinute + 60,
         HistoryResolution::Minutes,
         {period(kNoonMinute - 1, 1, 2, 2, 0, 0, 0, 10061),
          period(kNoonMinute, 1, 4, 1, 1000, 2000, 3000, 10060),
          period(kNoonMinute + 59, 1, 2, 0, 500, 500, 500, 0)}},
        {"hours: exact sums, the average weighted by the answers",
         kNoonMinute - 60,
         kNoonMinute + 120,
         HistoryResolution::Hours,
         {period(kNoonMinute - 60, 60, 2, 2, 0, 0, 0, 10061),
          period(kNoonMinute, 60, 6, 1, 500, 1400, 3000, 10060),
          period(kNoonMinute + 60, 60, 2, 1, 9000, 9000, 9000, 10065)}},
        {"a day: every row of it",
         kNoonMinute - 12 * 60,
         kNoonMinute + 12 * 60,
         HistoryResolution::Days,
         {period(kNoonMinute - 12 * 60, 1440, 10, 4, 500, 2666, 9000, 10065)}},
        {"nothing in the span",
         kNoonMinute + 120,
         kNoonMinute + 180,
         HistoryResolution::Minutes,
         {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(history.Periods(0, c.first, c.end, c.resolution), c.periods) << c.name;
    }
}

}  // namespace
