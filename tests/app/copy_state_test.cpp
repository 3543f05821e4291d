// SPDX-License-Identifier: GPL-3.0-or-later
// What the running copy tells tethrin --status: its lines read back as written, anything else
// refused, and the report of the results there are.
#include "app/copy_state.h"

#include <gtest/gtest.h>

#include "winapi/winsock.h"

namespace {

TEST(CopyState, ItsLinesReadBackAsTheStateWithoutTheStatusLines) {
    // One service connected and timed, one refused with the error in the high word and no time,
    // and one with no result at all, so each optional field is read back both set and unset.
    const CopyState state{true,
                          "",
                          {{Echo, MAKELPARAM(1, 0), ResponseTime(412), "Echo Service: Connected"},
                           {Smtp, MAKELPARAM(0, WSAECONNREFUSED), std::nullopt, "x"},
                           {TimeServer, std::nullopt, std::nullopt, ""}}};
    std::optional<CopyState> read = DecodeCopyState(EncodeCopyState(state));
    ASSERT_TRUE(read.has_value());
    // The status lines are not sent, so they are the one difference allowed.
    CopyState expected = state;
    for (ServiceState& service : expected.services) {
        service.statusLine.clear();
    }
    EXPECT_EQ(*read, expected);
}

// Each text breaks one rule: a line missing, a running value other than 0 or 1, a service number
// out of range, a result that is no number, a field too many, or an unknown line.
TEST(CopyState, AnythingButItsLinesIsRefused) {
    for (const char* text :
         {"", "running 1\n", "host a\n", "running 2\nhost a\n", "running 1\nhost a\nresult 6 1 -\n",
          "running 1\nhost a\nresult 0 x -\n", "running 1\nhost a\nresult 0 1 5 6\n",
          "running 1\nhost a\nnoise\n"}) {
        EXPECT_FALSE(DecodeCopyState(text).has_value()) << text;
    }
}

TEST(CopyState, TheReportLeavesOutServicesWithNoResultYetAndIsUnknownWithoutAny) {
    // Ftp has no result, so the count is 1 of 1. Echo's wording comes from its result, as its
    // status line is empty, and a ResponseTime of 400 shows as 0.4 ms.
    CopyState state{
        false,
        "127.0.0.1",
        {{Echo, MAKELPARAM(1, 0), ResponseTime(400), {}}, {Ftp, std::nullopt, std::nullopt, {}}}};
    CheckReport report = ReportCopyState(state);
    EXPECT_EQ(report.status, kCheckOk);
    EXPECT_EQ(report.text,
              "TETHRIN OK - 1 of 1 services connected to 127.0.0.1 | echo=0.4ms\n"
              "Echo Service: Connected (0.4 ms)\n"
              "The running copy is stopped.\n");

    // Leaves only Ftp, which has no result.
    state.services.erase(state.services.begin());
    state.running = true;
    report = ReportCopyState(state);
    EXPECT_EQ(report.status, kCheckUnknown);
    EXPECT_EQ(report.text,
              "TETHRIN UNKNOWN - no results yet\nThe running copy keeps the link alive.\n");
}

}  // namespace
