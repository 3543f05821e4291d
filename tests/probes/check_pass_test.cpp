// SPDX-License-Identifier: GPL-3.0-or-later
// A check's pass: every conversation at once against the host given, each result with its time,
// and none waited for beyond the limit.
#include "probes/check_pass.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "tests/probes/probe_harness.h"
#include "tests/support/loopback_server.h"
#include "winapi/win_thread.h"

namespace {

using namespace std::chrono_literals;

class CheckPassTest : public testing::Test {
protected:
    // The profile names a host where nothing listens: the pass must use the one it is given.
    void SetUp() override { SetProbeHost("127.0.0.2"); }

    SocketsStarted m_sockets;
};

// Both servers answer only once both have a client, and a server left alone gives up without
// answering: conversations held one after the other cannot both complete.
class Meeting {
public:
    bool ArriveAndWait() {
        std::unique_lock guard(m_lock);
        ++m_arrived;
        m_changed.notify_all();
        return m_changed.wait_for(guard, 10s, [this] { return m_arrived == 2; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_arrived = 0;
};

TEST_F(CheckPassTest, HoldsEveryConversationAtOnceWithTheHostGiven) {
    Meeting meeting;
    LoopbackServer echo([&](ServerSide& side) {
        if (meeting.ArriveAndWait()) {
            EchoPayload(side);
        }
    });
    LoopbackServer ftp([&](ServerSide& side) {
        if (meeting.ArriveAndWait()) {
            side.Send("220 ready\r\n");
        }
    });
    TestServices services({{"echo", echo.Port()}, {"ftp", ftp.Port()}});

    const CheckPass pass = RunCheckPass({Echo, Ftp}, "127.0.0.1", 20s);
    const std::vector<CheckOutcome>& outcomes = pass.outcomes;
    EXPECT_TRUE(pass.endedByForce.empty());

    ASSERT_EQ(outcomes.size(), 2u);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].service, i == 0 ? Echo : Ftp);
        EXPECT_EQ(outcomes[i].result, 1) << i;
        EXPECT_TRUE(outcomes[i].time.has_value()) << i;
    }
}

TEST_F(CheckPassTest, EndsAConversationStillRunningAtTheLimit) {
    LoopbackServer silent([](ServerSide& side) { side.Read(kProbePayload.size()); });
    LoopbackServer discard([](ServerSide&) {});
    RefusingPort refusing;
    TestServices services(
        {{"echo", silent.Port()}, {"discard", discard.Port()}, {"smtp", refusing.Port()}});

    // Long enough for the two that end by themselves, from what they take on this machine now.
    const auto start = std::chrono::steady_clock::now();
    RunCheckPass({Discard, Smtp}, "127.0.0.1", 20s);
    const auto limit = std::chrono::ceil<std::chrono::milliseconds>(
        20 * (std::chrono::steady_clock::now() - start) + 100ms);

    const CheckPass pass = RunCheckPass({Echo, Discard, Smtp}, "127.0.0.1", limit);
    const std::vector<CheckOutcome>& outcomes = pass.outcomes;

    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_FALSE(outcomes[0].result.has_value());
    EXPECT_FALSE(outcomes[0].time.has_value());
    EXPECT_EQ(outcomes[1].result, 1);
    EXPECT_EQ(outcomes[2].result, MAKELPARAM(0, WSAECONNREFUSED));
    EXPECT_TRUE(AnyThreadEndedByForce());
    // The conversation ended by force let go of its connection.
    const std::vector<ServerRecord> records = silent.Finished(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].ending, ClientEnding::Unfinished);
    // Its thread ends: it was ended in the network call it was blocked in.
    ASSERT_EQ(pass.endedByForce.size(), 1u);
    HANDLE ended = pass.endedByForce[0]->m_hThread;
    EXPECT_EQ(WaitForMultipleObjects(1, &ended, TRUE, 10'000), WAIT_OBJECT_0);
}

}  // namespace
