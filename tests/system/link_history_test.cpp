// SPDX-License-Identifier: GPL-3.0-or-later
// The link's history on a fixed clock: conversations gathered into minute rows, the last hour,
// rows kept twice becoming one, the rows past thirty days dropped, and spans read as
// periods of a minute, an hour or a day.
#include "system/link_history.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// MinuteRow and not in the unnamed one below. The service is widened to int because a std::uint8_t
// would be streamed as a character.
void PrintTo(const MinuteRow& row, std::ostream* out) {
    *out << "{minute " << row.minute << ", service " << int{row.service} << ", "
         << row.conversations << " of which " << row.failures << " failed, " << row.minimumUs << "/"
         << row.averageUs << "/" << row.maximumUs << " us, error " << row.lastError << "}";
}

// A period prints its length as well, since one answer of Periods can mix lengths. It has no
// service to print: Periods is asked for one service at a time.
void PrintTo(const HistoryPeriod& period, std::ostream* out) {
    *out << "{minute " << period.start << " for " << period.minutes << ", " << period.conversations
         << " of which " << period.failures << " failed, " << period.minimumUs << "/"
         << period.averageUs << "/" << period.maximumUs << " us, error " << period.lastError << "}";
}

namespace {

using namespace std::chrono;

// 2027-01-01T12:00:00Z.
const WallClock::time_point kNoon = sys_days(year(2027) / 1 / 1) + hours(12);
// Rows are keyed by this minute number. Noon is a whole hour, so kNoonMinute + 59 is the last
// minute of its hour and kNoonMinute + 60 begins the next one.
const MinuteNumber kNoonMinute = MinuteOf(kNoon);

// The arguments of one LinkHistory::Add call. An empty time means that none was measured, which is
// not the same as a time of zero.
struct Conversation {
    seconds at;  // after noon
    bool completed;
    int error;
    std::optional<microseconds> time;
};

Conversation Answered(int second, int us) {
    return {seconds(second), true, 0, microseconds(us)};
}
// A failure is given a time of 300 us on purpose: it lies below the answers' times in the cases,
// so a row that wrongly counted it would show it as its minimum.
Conversation Failed(int second, int error) {
    return {seconds(second), false, error, microseconds(300)};
}

// The counts come before the times here, while MinuteRow has the times first, so the order must
// not be copied from one to the other. The casts let the cases use plain numbers, which have to
// fit: 16 bits for the error and 8 for the service.
MinuteRow Row(MinuteNumber minute, int conversations, int failures, std::uint32_t minUs,
              std::uint32_t avgUs, std::uint32_t maxUs, int error, int service = 0) {
    return MinuteRow{minute,
                     minUs,
                     avgUs,
                     maxUs,
                     static_cast<std::uint32_t>(conversations),
                     static_cast<std::uint32_t>(failures),
                     static_cast<std::uint16_t>(error),
                     static_cast<std::uint8_t>(service)};
}

TEST(LinkHistory, ConversationsMakeOneRowPerServicePerMinute) {
    // The average is taken over the answers that have a time. With answers of 1000 and 3000 and
    // two failures it is 4000 / 2 = 2000, though the row counts 4 conversations. An answer without
    // a time raises the count and leaves the average at 4000 / 1. A row with no answers has zeros
    // for its times.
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
        // Rows() leaves out a minute that is still open, so the pass has to come before the
        // comparison. The latest conversation is at second 185, in minute 3, and a pass at minute
        // 10 ends them all.
        history.EndMinutesBefore(kNoon + minutes(10));
        EXPECT_EQ(std::vector<MinuteRow>(history.Rows().begin(), history.Rows().end()), c.rows)
            << c.name;
    }
}

TEST(LinkHistory, APassEndsOnlyTheMinutesBeforeItsOwn) {
    LinkHistory history(6);
    history.Add(2, kNoon + seconds(10), true, 0, microseconds(900));
    history.Add(0, kNoon + seconds(20), true, 0, microseconds(500));
    // Second 59 is still in the minute of both conversations, so there is nothing to end yet.
    EXPECT_TRUE(history.EndMinutesBefore(kNoon + seconds(59)).empty());
    // This opens the next minute for service 0 while service 2 still has its noon minute open. The
    // pass below has to return both noon rows, whether or not their service has moved on.
    history.Add(0, kNoon + seconds(61), false, 10061, std::nullopt);

    const std::vector<MinuteRow> ended = history.EndMinutesBefore(kNoon + seconds(62));
    // The rows come back by service and not in the order of adding: service 2 was added first and
    // stands last.
    EXPECT_EQ(ended, (std::vector<MinuteRow>{Row(kNoonMinute, 1, 0, 500, 500, 500, 0, 0),
                                             Row(kNoonMinute, 1, 0, 900, 900, 900, 0, 2)}));
    EXPECT_EQ(history.Rows().size(), 2u);
    // The open minute is in the charts' rows, and ends at exit.
    EXPECT_EQ(history.RowsOf(0, kNoonMinute).size(), 2u);
    // Only the minute that was still open is returned; the two noon rows were handed out by the
    // earlier pass.
    EXPECT_EQ(history.EndAllMinutes(),
              std::vector<MinuteRow>{Row(kNoonMinute + 1, 1, 1, 0, 0, 0, 10061, 0)});
    // A second call returns nothing, so a caller that stores what it gets does not store a row
    // twice.
    EXPECT_TRUE(history.EndAllMinutes().empty());
}

// At midnight UTC, a whole hour and a whole day, every edge falls on a minute of its own.
const MinuteNumber kMidnight = MinuteOf(sys_days(year(2027) / 3 / 1));
constexpr MinuteNumber kHour = 60;
constexpr MinuteNumber kDay = 24 * kHour;

// Each limit belongs to the finer side: a row exactly 48 hours old stays a minute, and one minute
// more moves it to its hour. The coarser row starts at the edge of its hour or day, not at the
// row's own minute. 48 hours and 1 minute is 2881 minutes ago, and the hour around it began 2940
// minutes ago, which is 49 hours.
TEST(LinkHistory, RowsPastTheirSpanBecomeHoursThenDaysThenGo) {
    const struct {
        const char* name;
        MinuteNumber age;  // in minutes before midnight
        std::optional<HistoryResolution> keptAs;
        MinuteNumber startsAgo;  // the row it is kept in
    } cases[] = {
        {"a minute ago", 1, HistoryResolution::Minutes, 1},
        {"48 hours ago to the minute", 48 * kHour, HistoryResolution::Minutes, 48 * kHour},
        {"a minute more: its hour", 48 * kHour + 1, HistoryResolution::Hours, 49 * kHour},
        {"90 days ago to the minute", 90 * kDay, HistoryResolution::Hours, 90 * kDay},
        {"a minute more: its day", 90 * kDay + 1, HistoryResolution::Days, 91 * kDay},
        {"730 days ago to the minute", 730 * kDay, HistoryResolution::Days, 730 * kDay},
        {"a minute more: gone", 730 * kDay + 1, std::nullopt, 0},
    };
    const HistoryResolution all[] = {HistoryResolution::Minutes, HistoryResolution::Hours,
                                     HistoryResolution::Days};
    for (const auto& c : cases) {
        // Read back as a minute, and met by a pass.
        LinkHistory history(6);
        // The row goes in as a minute whatever its age, so one pass has to carry it all the way:
        // the row of 90 days and a minute ends up in the days, and the oldest one is dropped.
        history.Merge({Row(kMidnight - c.age, 3, 1, 10, 20, 30, 10060, 4)});
        history.Consolidate(kMidnight);
        for (const HistoryResolution resolution : all) {
            const std::deque<MinuteRow>& rows = history.Rows(resolution);
            // An empty keptAs equals no resolution, so for the row that is gone all three lists
            // have to be empty. Looking at all three also finds a row left behind in the finer
            // list after it was moved.
            if (c.keptAs == resolution) {
                EXPECT_EQ(std::vector<MinuteRow>(rows.begin(), rows.end()),
                          std::vector<MinuteRow>{
                              Row(kMidnight - c.startsAgo, 3, 1, 10, 20, 30, 10060, 4)})
                    << c.name;
            } else {
                EXPECT_TRUE(rows.empty()) << c.name << " at " << static_cast<int>(resolution);
            }
        }
        // Once consolidated, a row for that time joins the coarser row at once.
        history.Merge({Row(kMidnight - c.age, 1, 0, 5, 5, 5, 0, 4)});
        // The check is for rows that were made coarser: the 3 conversations kept and the 1 merged
        // now make 4, in one row, with no new minute row beside it.
        if (c.keptAs && c.keptAs != HistoryResolution::Minutes) {
            // An ASSERT and not an EXPECT, because front() on an empty list is undefined.
            ASSERT_EQ(history.Rows(*c.keptAs).size(), 1u) << c.name;
            EXPECT_EQ(history.Rows(*c.keptAs).front().conversations, 4u) << c.name;
            EXPECT_TRUE(history.Rows().empty()) << c.name;
        }
    }
}

TEST(LinkHistory, ConsolidatedRowsKeepExactSumsAndWeightedAverages) {
    LinkHistory history(6);
    // Three minutes of one hour past the 48 hours, one minute of the hour after (still kept).
    const MinuteNumber hour = kMidnight - 49 * kHour;
    // The middle row has failures only, so it adds to the counts and leaves the times alone: the
    // hour's minimum is 500 and not 0. The hour's error is the one from its latest failing minute,
    // 10060. The row at hour + 60 is exactly 48 hours old and therefore stays a minute.
    history.Merge(
        {Row(hour + 0, 60, 0, 1000, 2000, 4000, 0), Row(hour + 30, 10, 10, 0, 0, 0, 10061),
         Row(hour + 59, 30, 10, 500, 8000, 9000, 10060), Row(hour + 60, 5, 0, 100, 100, 100, 0)});
    // A day at an interval of 0, past 90 days: far more than 16 bits of conversations.
    const MinuteNumber day = kMidnight - 100 * kDay;
    for (MinuteNumber h = 0; h < 24; ++h) {
        if (h == 7) {
            continue;  // an hour with nothing: the day is what the others make it
        }
        // These rows go straight into the hours. They are older than 90 days, so the pass below
        // gathers them into one day of 23 * 360,000 = 8,280,000 conversations.
        history.Merge(HistoryResolution::Hours,
                      {Row(day + h * kHour, 360'000, h == 3 ? 1 : 0, 900, 1000 + h, 2000, 0)});
    }
    // One pass does both steps here, minutes into hours and hours into days.
    history.Consolidate(kMidnight);

    const auto rows = [&](HistoryResolution resolution) {
        return std::vector<MinuteRow>(history.Rows(resolution).begin(),
                                      history.Rows(resolution).end());
    };
    // (60 * 2000 + 20 * 8000) / 80 = 3500
    EXPECT_EQ(rows(HistoryResolution::Hours),
              std::vector<MinuteRow>{Row(hour, 100, 20, 500, 3500, 9000, 10060)});
    EXPECT_EQ(rows(HistoryResolution::Minutes),
              std::vector<MinuteRow>{Row(hour + 60, 5, 0, 100, 100, 100, 0)});
    const std::vector<MinuteRow> wholeDays = rows(HistoryResolution::Days);
    ASSERT_EQ(wholeDays.size(), 1u);
    const MinuteRow& whole = wholeDays.front();
    EXPECT_EQ(whole.minute, day);
    EXPECT_EQ(whole.conversations, 23u * 360'000);
    EXPECT_EQ(whole.failures, 1u);
    EXPECT_EQ(whole.minimumUs, 900u);
    EXPECT_EQ(whole.maximumUs, 2000u);
    // The hours' averages 1000 + h weighted by their answers (one fewer in hour 3).
    std::uint64_t weighted = 0;
    for (std::uint64_t h = 0; h < 24; ++h) {
        // Hour 7 has no row and weighs nothing. The divisor below is 8,279,999, the answers
        // without the one failure, as failures have no part in an average.
        weighted += h == 7 ? 0 : (1000 + h) * (h == 3 ? 359'999 : 360'000);
    }
    // Rounded at each step, not cut: a day's average stays within a microsecond.
    EXPECT_NEAR(whole.averageUs, static_cast<double>(weighted) / (23u * 360'000 - 1), 1.0);

    // Read across the edge: each period from the finest rows its time has.
    EXPECT_EQ(history.Periods(0, hour, hour + 2 * kHour, HistoryResolution::Minutes),
              (std::vector<HistoryPeriod>{{hour, 60, 100, 20, 500, 3500, 9000, 10060},
                                          {hour + 60, 1, 5, 0, 100, 100, 100, 0}}));
    // With hours asked for, the minute row is widened to a period of 60 from the start of its
    // hour, with its numbers unchanged.
    EXPECT_EQ(history.Periods(0, hour, hour + 2 * kHour, HistoryResolution::Hours),
              (std::vector<HistoryPeriod>{{hour, 60, 100, 20, 500, 3500, 9000, 10060},
                                          {hour + 60, 60, 5, 0, 100, 100, 100, 0}}));
    const std::vector<HistoryPeriod> days =
        history.Periods(0, day, kMidnight, HistoryResolution::Days);
    // One day from each list: a day row, an hour row and a minute row, in order of time. The days
    // between them had no conversations and give no period.
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].conversations, 23u * 360'000);
    // The hour began 49 hours before midnight, so its day began 72 hours before, which is 23 hours
    // earlier. The minute row is 48 hours old and is the first minute of the following day.
    EXPECT_EQ(days[1], (HistoryPeriod{hour - 23 * kHour, kDay, 100, 20, 500, 3500, 9000, 10060}));
    EXPECT_EQ(days[2], (HistoryPeriod{hour + kHour, kDay, 5, 0, 100, 100, 100, 0}));
}

// The two rows for kNoonMinute + 2 are joined by their answers: (2 * 200 + 2 * 500) / 4 = 350, as
// one of the second row's 3 conversations failed. The minimum and maximum come from either row,
// and the result is in order of time although the input was not. The row with service 9 leaves no
// trace.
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
    // At 12:00:30 the hour is the open minute and the 59 before it. The row at kNoonMinute - 60 is
    // just outside, and its 50 failures would show at once if it were counted.
    history.Merge({Row(kNoonMinute - 60, 50, 50, 0, 0, 0, 10061),  // an hour and more ago
                   Row(kNoonMinute - 59, 3, 1, 1000, 1000, 1000, 10060),
                   Row(kNoonMinute - 1, 1, 0, 4000, 4000, 4000, 0)});
    history.Add(0, kNoon + seconds(3), true, 0, microseconds(7000));

    const HourSummary hour = history.LastHour(0, kNoon + seconds(30));
    EXPECT_EQ(hour.conversations, 5u);
    EXPECT_EQ(hour.failures, 1u);
    // The 4 answers are 2 from the first row counted, 1 from the second and the open one: 13000 /
    // 4 = 3250.
    EXPECT_EQ(hour.average, microseconds((2 * 1000 + 4000 + 7000) / 4));
    // The last time is that of the latest answer, here taken from the minute still open.
    EXPECT_EQ(hour.last, microseconds(7000));
    EXPECT_EQ(history.LastHour(1, kNoon).conversations, 0u);
}

TEST(LinkHistory, ASpanReadsAsPeriodsOfTheResolutionAsked) {
    // 12:00 is a whole hour; kNoonMinute - 1 is in the hour before it.
    LinkHistory history(6);
    // The last row shares its minute with one of service 0 but belongs to service 3. All cases ask
    // for service 0, so its 7 conversations must not appear in any sum.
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
    // The noon hour averages (3 * 2000 + 2 * 500) / 5 = 1400. The day has 6 answers, (3 * 2000 + 2
    // * 500 + 9000) / 6 = 2666.7, which is rounded to 2667 and not cut. Its error, 10065, comes
    // from the open minute, the latest that failed. Minutes without conversations are left out and
    // not given as zeros.
    const struct {
        const char* name;
        MinuteNumber first;
        MinuteNumber end;
        // The end is the first minute outside the span: with kNoonMinute + 60 as the end, the row
        // at that minute is left out and the one at + 59 is in.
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
         {period(kNoonMinute - 12 * 60, 1440, 10, 4, 500, 2667, 9000, 10065)}},
        {"nothing in the span",
         kNoonMinute + 120,
         kNoonMinute + 180,
         HistoryResolution::Minutes,
         {}},
    };
    for (const auto& c : cases) {
        // The same history serves each case, so Periods has to leave the rows and the open minute
        // as they were.
        EXPECT_EQ(history.Periods(0, c.first, c.end, c.resolution), c.periods) << c.name;
    }
}

}  // namespace
