// SPDX-License-Identifier: GPL-3.0-or-later
// The notices' texts: the summaries with the host and the service, how long the link was down,
// and a failure as the notice tells it.
#include "status_texts/notice_texts.h"

#include <gtest/gtest.h>

#include "services/tag_services.h"

namespace {

using namespace std::chrono_literals;

// Pins the exact wording of the notices: the summaries for a link or service going down and coming
// back, the body that tells the length of an outage, and the status line of a failure. Each
// expectation is a whole string, so a change of wording has to be made here too.
TEST(NoticeTexts, SummariesNameTheHostAndTheServiceAsItsStatusLineDoes) {
    EXPECT_EQ(LinkDownSummary("gateway.example.net"), "The link to gateway.example.net is down");
    EXPECT_EQ(LinkBackSummary("gateway.example.net"), "The link to gateway.example.net is back");
    EXPECT_EQ(ServiceFailedSummary(Ftp, "gateway.example.net"),
              "FTP Service on gateway.example.net failed");
    EXPECT_EQ(ServiceBackSummary(TimeServer, "10.0.0.1"),
              "Time Server Service on 10.0.0.1 is back");
}

// Negative spans count as zero. From a minute up, two units are shown and the rest is dropped, not
// rounded: 3659 s is 1 h 0 min 59 s and reads "1 h 0 min", keeping the zero minutes.
TEST(NoticeTexts, TheTimeDownIsInSecondsThenInItsTwoLargestUnits) {
    const struct {
        std::chrono::seconds span;
        const char* text;
    } cases[] = {
        {-5s, "It was down for 0 s."},
        {0s, "It was down for 0 s."},
        {59s, "It was down for 59 s."},
        {60s, "It was down for 1 min 0 s."},
        {3599s, "It was down for 59 min 59 s."},
        {3600s + 59s, "It was down for 1 h 0 min."},
        {86399s, "It was down for 23 h 59 min."},
        {2 * 86400s + 3 * 3600s + 59s, "It was down for 2 d 3 h."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DownForBody(c.span), c.text) << c.span.count();
    }
}

TEST(NoticeTexts, AFailureIsItsStatusLineAndAWrongAnswerIsSaidAsSuch) {
    EXPECT_EQ(NoticeStatusLine(Ftp, 10061), "FTP Service: Connection refused");
    // Code 0 stands for a wrong answer, so it gets its own text instead of the fallback for
    // undefined codes.
    EXPECT_EQ(NoticeStatusLine(Echo, 0), "Echo Service: Unexpected answer");
}

}  // namespace
