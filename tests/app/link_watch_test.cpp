// SPDX-License-Identifier: GPL-3.0-or-later
// The link watch, result by result: when the link counts as down and as back, for how long it
// was down, and the services' own notices, as a table of result sequences and what each result
// tells.
#include "app/link_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// One result: -1 for a new start of the service in place of a result.
struct Step {
    // An index into kTagServices, which is also the bit that stands for the service in a
    // TagServiceSet.
    int service;
    // Not read in a step that stands for a new start, and neither are atSeconds and tells.
    bool completed;
    // Counted from the start of the case, not from the step before. It also ends the status text
    // of the result, so an expected "[Echo 3]" shows which failure's text was kept.
    int atSeconds;
    std::string tells;  // the events it gives, as Describe writes them; empty for none
};

// One row of the table. The selection and the settings hold for all its steps, and so does the
// state of the watch, so the order of the steps matters.
struct Case {
    const char* name;
    TagServiceSet selected;
    // How many failures in a row a service needs before it counts as failed; a completion in
    // between starts the count again.
    int failedChecks;
    bool eachService;
    std::vector<Step> steps;
};

// Names for Step::completed, so that the rows read as results.
constexpr bool kOk = true;
constexpr bool kFail = false;
// One bit per service, shifted by its index, to match how Describe tests event.folded.
const TagServiceSet kEcho{1u << Echo};
const TagServiceSet kEchoAndFtp{1u << Echo | 1u << Ftp};

// Turns the events of one result into a single line to compare, joined by ", " in the order given,
// so a missing, extra or reordered event shows as a difference. No events give an empty string.
std::string Describe(const std::vector<LinkEvent>& events) {
    std::string text;
    for (const LinkEvent& event : events) {
        if (!text.empty()) {
            text += ", ";
        }
        // Looked up before the kind is known, so link events must carry a valid service index too,
        // though their text does not use it.
        const std::string service = kTagServices[event.service].name;
        switch (event.kind) {
            case LinkEvent::Kind::LinkDown:
                text += "down";
                for (const std::string& line : event.statusTexts) {
                    text += " [" + line + "]";
                }
                // Goes by index and not by the order of failing, so the text is the same however
                // the services came to be folded in.
                for (int i = 0; i < kTagServiceCount; ++i) {
                    if (event.folded.test(i)) {
                        text += " taking " + std::string(kTagServices[i].name) + "'s";
                    }
                }
                break;
            case LinkEvent::Kind::LinkBack:
                // The cast drops any part of a second; the steps lie on whole seconds, so nothing
                // is lost here.
                text +=
                    "back after " +
                    std::to_string(
                        std::chrono::duration_cast<std::chrono::seconds>(event.downFor).count()) +
                    " s";
                break;
            case LinkEvent::Kind::ServiceFailed:
                // Uses at() so that an event without a status text throws and fails the test
                // instead of reading past the end.
                text += service + " failed [" + event.statusTexts.at(0) + "]";
                break;
            case LinkEvent::Kind::ServiceBack:
                text += service + " back";
                break;
        }
    }
    return text;
}

class LinkWatchCases : public testing::TestWithParam<Case> {};

TEST_P(LinkWatchCases, EachResultTellsWhatTheTableSays) {
    const Case& c = GetParam();
    // One watch for the whole row: each step builds on the failures counted by those before it.
    LinkWatch watch;
    // The clock's epoch. A failure at second 0 falls exactly on it and must still count as the
    // beginning of an outage, as in the rows that start at 0 and expect "back after 4 s".
    const LinkWatch::TimePoint start{};
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        // A new start gives no events to compare; its effect shows only in what the later steps
        // tell.
        if (step.service < 0) {
            watch.Reset();
            continue;
        }
        const std::string text =
            std::string(kTagServices[step.service].name) + " " + std::to_string(step.atSeconds);
        const std::vector<LinkEvent> events =
            watch.OnResult(step.service, step.completed, text, c.selected,
                           {c.failedChecks, c.eachService}, start + step.atSeconds * 1s);
        // Does not stop at a mismatch, so the later steps are still compared. The index counts
        // from 0 and includes new starts.
        EXPECT_EQ(Describe(events), step.tells) << "result " << i;
    }
}

// The time down runs from the first failure of the runs that led to it, not from the notice:
// failures at 10, 20 and 30 with a limit of 3 give "down" at 30, and a completion at 75 gives 75 -
// 10 = 65 s. With two services, Echo failing at 0, 1 and 3 and FTP at 10 and 11 go down at 11 and
// are back at 30 after 30 s. A service's own failure is held while the other selected one is
// failing too. Row names become test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Sequences, LinkWatchCases,
    testing::Values(Case{"QuietWhileUp", kEcho, 3, true, {{Echo, kOk, 0, ""}, {Echo, kOk, 1, ""}}},
                    Case{"DownOnceAtTheNthFailureAndBackAtTheFirstCompletion",
                         kEcho,
                         3,
                         false,
                         {{Echo, kFail, 10, ""},
                          {Echo, kFail, 20, ""},
                          {Echo, kFail, 30, "down [Echo 30]"},
                          {Echo, kFail, 40, ""},
                          {Echo, kFail, 50, ""},
                          {Echo, kOk, 75, "back after 65 s"},
                          {Echo, kOk, 80, ""}}},
                    Case{"ACompletionBetweenFailuresStartsTheCountAgain",
                         kEcho,
                         3,
                         false,
                         {{Echo, kFail, 0, ""},
                          {Echo, kFail, 1, ""},
                          {Echo, kOk, 2, ""},
                          {Echo, kFail, 3, ""},
                          {Echo, kFail, 4, ""},
                          {Echo, kFail, 5, "down [Echo 5]"}}},
                    Case{"DownOnlyOnceEveryServiceFailedAndSinceTheFirstFailure",
                         kEchoAndFtp,
                         2,
                         false,
                         {{Echo, kFail, 0, ""},
                          {Echo, kFail, 1, ""},
                          {Ftp, kOk, 2, ""},
                          {Echo, kFail, 3, ""},
                          {Ftp, kFail, 10, ""},
                          {Ftp, kFail, 11, "down [Echo 3] [FTP 11]"},
                          {Echo, kOk, 30, "back after 30 s"}}},
                    Case{"AServiceNotSelectedCountsForNothing",
                         kEcho,
                         1,
                         true,
                         {{Ftp, kFail, 0, ""}, {Ftp, kFail, 1, ""}, {Echo, kOk, 2, ""}}},
                    Case{"EachServiceOnItsOwnWhenAsked",
                         kEchoAndFtp,
                         2,
                         true,
                         {{Ftp, kFail, 0, ""},
                          {Echo, kOk, 1, ""},
                          {Ftp, kFail, 2, "FTP failed [FTP 2]"},
                          {Ftp, kFail, 3, ""},
                          {Ftp, kOk, 4, "FTP back"},
                          {Ftp, kOk, 5, ""}}},
                    Case{"AServiceThatFailsWithTheLinkIsToldInTheLinksNoticesAlone",
                         kEchoAndFtp,
                         2,
                         true,
                         {{Echo, kFail, 0, ""},
                          {Ftp, kFail, 1, ""},
                          {Echo, kFail, 2, ""},
                          {Ftp, kFail, 3, "down [Echo 2] [FTP 3]"},
                          {Ftp, kOk, 4, "back after 4 s"},
                          {Echo, kOk, 5, ""}}},
                    Case{"AFailureHeldForAnOutageThatDoesNotComeIsToldWhenAnotherAnswers",
                         kEchoAndFtp,
                         2,
                         true,
                         {{Echo, kFail, 0, ""},
                          {Ftp, kFail, 1, ""},
                          {Echo, kFail, 2, ""},
                          {Ftp, kOk, 3, "Echo failed [Echo 2]"},
                          {Echo, kFail, 4, ""},
                          {Echo, kOk, 5, "Echo back"}}},
                    Case{"TheLinksDownTakesOverAServiceToldBeforeAndItsReturn",
                         kEchoAndFtp,
                         2,
                         true,
                         {{Echo, kFail, 0, ""},
                          {Echo, kFail, 1, "Echo failed [Echo 1]"},
                          {Ftp, kFail, 2, ""},
                          {Ftp, kFail, 3, "down [Echo 1] [FTP 3] taking Echo's"},
                          {Ftp, kOk, 4, "back after 4 s"},
                          {Echo, kOk, 5, ""}}},
                    Case{"ServicesAreNotToldOnTheirOwnUnlessAsked",
                         kEchoAndFtp,
                         2,
                         false,
                         {{Ftp, kFail, 0, ""}, {Ftp, kFail, 1, ""}, {Ftp, kOk, 2, ""}}},
                    Case{"ANewStartForgetsTheFailuresBeforeIt",
                         kEcho,
                         2,
                         false,
                         {{Echo, kFail, 0, ""},
                          {-1, kFail, 0, ""},
                          {Echo, kFail, 1, ""},
                          {Echo, kFail, 2, "down [Echo 2]"},
                          {-1, kFail, 0, ""},
                          {Echo, kOk, 3, ""}}},
                    Case{"WithNothingSelectedTheLinkIsNeverDown",
                         TagServiceSet{},
                         1,
                         false,
                         {{Echo, kFail, 0, ""}, {Echo, kFail, 1, ""}}}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
