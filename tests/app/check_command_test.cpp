// SPDX-License-Identifier: GPL-3.0-or-later
// What tethrin --check says of a pass: its status, its first line for monitoring systems and a
// line per service.
#include "app/check_command.h"

#include <gtest/gtest.h>

#include <chrono>

#include "winapi/winsock.h"

namespace {

using std::chrono::microseconds;

struct ReportCase {
    const char* name;
    const char* host;
    std::vector<CheckOutcome> outcomes;
    int status;
    const char* text;
};

void PrintTo(const ReportCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckReportCases : public testing::TestWithParam<ReportCase> {};

TEST_P(CheckReportCases, GiveTheStatusThePerformanceDataAndTheServiceLines) {
    const CheckReport report = ReportCheck(GetParam().host, GetParam().outcomes);
    EXPECT_EQ(report.status, GetParam().status);
    EXPECT_EQ(report.text, GetParam().text);
}

const LPARAM kCompleted = 1;
const LPARAM kUnexpectedAnswer = 0;
const LPARAM kRefused = MAKELPARAM(0, WSAECONNREFUSED);
const LPARAM kNotFound = MAKELPARAM(0, WSAHOST_NOT_FOUND);

INSTANTIATE_TEST_SUITE_P(
    Passes, CheckReportCases,
    testing::Values(
        ReportCase{"AllCompleted",
                   "127.0.0.1",
                   {{Echo, kCompleted, microseconds(412)}, {Ftp, kCompleted, microseconds(900)}},
                   0,
                   "TETHRIN OK - 2 of 2 services connected to 127.0.0.1 | echo=0.412ms ftp=0.9ms\n"
                   "Echo Service: Connected (0.412 ms)\n"
                   "FTP Service: Connected (0.9 ms)\n"},
        ReportCase{"SomeFailed",
                   "localhost",
                   {{Echo, kCompleted, microseconds(1500)},
                    {Discard, kCompleted, microseconds(21'000)},
                    {Ftp, kRefused, microseconds(100)}},
                   1,
                   "TETHRIN WARNING - 2 of 3 services connected to localhost | echo=1.5ms "
                   "discard=21ms ftp=U\n"
                   "Echo Service: Connected (1.5 ms)\n"
                   "Discard Service: Connected (21 ms)\n"
                   "FTP Service: Connection refused (0.1 ms)\n"},
        // An answer that is not the expected one is no completed conversation; one still
        // running at the end has timed out.
        ReportCase{"NoneCompleted",
                   "[::1]",
                   {{Echo, kUnexpectedAnswer, microseconds(2000)},
                    {TimeServer, std::nullopt, std::nullopt}},
                   2,
                   "TETHRIN CRITICAL - 0 of 2 services connected to [::1] | echo=U daytime=U\n"
                   "Echo Service: Unexpected answer (2 ms)\n"
                   "Time Server Service: Connection timed out\n"},
        // Nothing in the host may end the first line or its text part.
        ReportCase{"AHostOfOddCharacters",
                   "a|b\nc",
                   {{Smtp, kNotFound, std::nullopt}},
                   2,
                   "TETHRIN CRITICAL - 0 of 1 services connected to a?b?c | smtp=U\n"
                   "SMTP Service: Authoritive: Host not found\n"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
