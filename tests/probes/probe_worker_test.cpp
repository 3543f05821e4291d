// SPDX-License-Identifier: GPL-3.0-or-later
// The probe workers: their loop, their busy flag, their end.
#include "probes/probe_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <string_view>
#include <thread>

#include "probes/probe_messages.h"
#include "probes/response_times.h"
#include "services/tag_services.h"
#include "tests/probes/probe_harness.h"
#include "tests/support/loopback_server.h"
#include "winapi/thread_queue.h"

namespace {

// The state the main window keeps for one worker, and the worker itself.
struct Worker {
    // Changed by the worker through the pointer that Start hands over. The tests read it directly
    // once the thread has ended, and through Busy() while it may still run.
    int nBusy = 0;
    CCriticalSection lockBusy;
    CWinThread* thread = nullptr;

    int Busy() {
        lockBusy.Lock();
        const int busy = nBusy;
        lockBusy.Unlock();
        return busy;
    }
    // The start record points into this Worker, which must therefore stay in place until the
    // thread has ended.
    void Start(int service, HWND hWndNotify) {
        thread = AfxBeginThread(ProbeWorkerProcFor(service),
                                new ProbeWorkerInfo{&nBusy, hWndNotify, &lockBusy});
        ASSERT_NE(thread, nullptr);
    }
    void Post(UINT message, WPARAM wParam = 0) {
        ASSERT_TRUE(PostThreadMessage(thread->m_nThreadID, message, wParam, 0));
    }
    // The exit code once the thread has ended, or STILL_ACTIVE.
    DWORD WaitForEnd() {
        HANDLE handle = thread->m_hThread;
        // Gives up after 10 s; the code then still reads STILL_ACTIVE, and a test that expects 0
        // or 7 fails.
        WaitForMultipleObjects(1, &handle, TRUE, 10'000);
        DWORD code = 0;
        GetExitCodeThread(handle, &code);
        return code;
    }
    ~Worker() { delete thread; }
};

class ProbeWorkerTest : public testing::Test {
protected:
    void SetUp() override { SetProbeHost("127.0.0.1"); }

    SocketsStarted m_sockets;
};

TEST_F(ProbeWorkerTest, EveryProcedureAnswersItsOwnRunRequestWithItsOwnProbe) {
    RefusingPort port;
    // The services share one port that refuses connections, so each probe ends at its connect and
    // its single message is a Failure, with no Sending before it.
    std::map<std::string, std::uint16_t> ports;
    for (const TagServiceInfo& each : kTagServices) {
        ports[each.portLookupName] = port.Port();
    }
    TestServices services(ports);
    for (int service = 0; service < kTagServiceCount; ++service) {
        MessageRecorder window;
        Worker worker;
        worker.Start(service, window.Hwnd());
        worker.Post(WM_RUN_PROBE + static_cast<UINT>(service));
        EXPECT_EQ(window.WaitForResults(1), std::vector<Posted>{Failure(service, WSAECONNREFUSED)})
            << "service " << service;
        worker.Post(WM_QUIT);
        EXPECT_EQ(worker.WaitForEnd(), 0u);
    }
    // kTagServiceCount is one past the last index, and -1 is one before the first.
    EXPECT_EQ(ProbeWorkerProcFor(kTagServiceCount), nullptr);
    EXPECT_EQ(ProbeWorkerProcFor(-1), nullptr);
}

TEST_F(ProbeWorkerTest, TwoQueuedRequestsRunTwoWholeProbesOneAfterTheOther) {
    Worker worker;
    std::vector<int> busySeen;  // by the server while connected, and by the window at each result
    std::mutex seenLock;
    auto see = [&] {
        // Read before seenLock is taken, so the two locks are not held together.
        const int busy = worker.Busy();
        std::lock_guard guard(seenLock);
        busySeen.push_back(busy);
    };
    LoopbackServer server([&](ServerSide& side) {
        see();
        EchoPayload(side);
    });
    TestServices services({{"echo", server.Port()}});
    MessageRecorder window([&](const MSG& msg) {
        if (msg.message == WM_PROBE_RESULT) {
            see();
        }
    });
    CallRecorder calls;

    worker.Start(Echo, window.Hwnd());
    worker.Post(WM_RUN_PROBE + Echo, window.Hwnd().id);
    worker.Post(WM_RUN_PROBE + Echo, window.Hwnd().id);
    // The recorder runs see() before it counts a message, so both results have their busy entry by
    // now.
    const std::vector<Posted> messages = window.WaitForResults(2);
    worker.Post(WM_QUIT);
    EXPECT_EQ(worker.WaitForEnd(), 0u);

    EXPECT_EQ(messages, (std::vector<Posted>{Sending(), Receiving(), Result(Echo, 1), Sending(),
                                             Receiving(), Result(Echo, 1)}));
    // Server, window, server, window: the flag is still 1 while a result is being posted and falls
    // to 0 after it.
    EXPECT_EQ(busySeen, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(worker.nBusy, 0);
    EXPECT_EQ(server.Finished(2).size(), 2u);
    // One socket at a time: each closed before the next is made.
    std::vector<std::string> lifecycle;
    for (const CallRecorder::Call& call : calls.Calls()) {
        if (call.name == "socket" || call.name == "closesocket") {
            lifecycle.push_back(call.name);
        }
    }
    EXPECT_EQ(lifecycle,
              (std::vector<std::string>{"socket", "closesocket", "socket", "closesocket"}));
}

TEST_F(ProbeWorkerTest, OtherMessagesRunNothing) {
    MessageRecorder window;
    CallRecorder calls;
    Worker worker;
    worker.Start(Echo, window.Hwnd());
    // These numbers belong to other services' requests or to none, so an Echo worker has to pass
    // over them. WM_QUIT comes last in the queue, so the worker has gone through them by the time
    // it ends, and the empty lists below are not just early.
    worker.Post(WM_RUN_PROBE + Discard);
    worker.Post(WM_RUN_PROBE + TimeServer);
    worker.Post(WM_APP + 0x0100);
    worker.Post(WM_QUIT);

    EXPECT_EQ(worker.WaitForEnd(), 0u);
    EXPECT_TRUE(window.Messages().empty());
    EXPECT_TRUE(calls.Calls().empty());
    EXPECT_EQ(worker.nBusy, 0);
}

TEST_F(ProbeWorkerTest, QuitEndsAnIdleWorkerWithItsWParamAsExitCode) {
    // The 7 shows that the code comes from wParam, since a 0 could also be a fixed return value.
    for (const WPARAM code : {WPARAM{0}, WPARAM{7}}) {
        MessageRecorder window;
        Worker worker;
        worker.Start(Smtp, window.Hwnd());
        worker.Post(WM_QUIT, code);
        EXPECT_EQ(worker.WaitForEnd(), code);
        EXPECT_EQ(worker.nBusy, 0);
    }
}

// Sounder than leaving them behind: a worker ended by force in a socket call still frees its
// start record and closes its socket, as its stack unwinds.
TEST_F(ProbeWorkerTest, AWorkerEndedByForceWhileBlockedLeavesNothingBehind) {
    MessageRecorder window;
    // Takes the payload and sends nothing back, so the worker is left waiting for an answer.
    LoopbackServer server([](ServerSide& side) { side.Read(kProbePayload.size()); });
    TestServices services({{"echo", server.Port()}});
    CallRecorder calls;
    // Counted once the server and the services file are set up, so that what they hold open is in
    // both counts.
    const int descriptorsBefore = OpenDescriptorCount();
    Worker worker;
    worker.Start(Echo, window.Hwnd());
    worker.Post(WM_RUN_PROBE + Echo);
    // Once sendto is recorded the connection is up and the worker is in the middle of a probe.
    ASSERT_TRUE(calls.WaitForCount("sendto", 1));
    ASSERT_EQ(worker.Busy(), 1);

    // The exit code given is the value a running thread also reports, so the thread's end shows in
    // the closed connection and the descriptor count rather than in the code.
    EXPECT_TRUE(TerminateThread(worker.thread->m_hThread, STILL_ACTIVE));

    EXPECT_EQ(worker.WaitForEnd(), STILL_ACTIVE);
    EXPECT_EQ(window.Messages(), std::vector<Posted>{Sending()});
    const std::vector<ServerRecord> records = server.Finished(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ending, ClientEnding::Closed);
    // Taken after Finished(1), as the server's end of the connection is a descriptor of this
    // process too.
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

// The time a result carries covers the server's delay, and no more than the whole wait the test
// itself saw from the request to the result.
TEST_F(ProbeWorkerTest, EachResultCarriesTheTimeFromTheConnectToTheEnd) {
    using namespace std::chrono;
    // A fixed number of takes, as an empty answer may stand for a probe that failed before its
    // connect and not for the end of the queue.
    for (int i = 0; i < 32; ++i) {
        TakeResponseTime(Echo);  // what earlier tests left untaken
    }
    // Two delays show that the time follows the server: a constant 200 ms would pass the first
    // round and fail the second.
    for (const milliseconds delay : {milliseconds(150), milliseconds(400)}) {
        LoopbackServer server([delay](ServerSide& side) {
            side.Read(kProbePayload.size());
            std::this_thread::sleep_for(delay);
            side.Send(kProbePayload);
        });
        TestServices services({{"echo", server.Port()}});
        MessageRecorder window;
        Worker worker;
        worker.Start(Echo, window.Hwnd());
        // Taken before the request is posted, and the end after the result has come, so the
        // worker's own measurement lies within the two.
        const steady_clock::time_point asked = steady_clock::now();
        worker.Post(WM_RUN_PROBE + Echo);
        const std::vector<Posted> messages = window.WaitForResults(1);
        const auto waited = duration_cast<microseconds>(steady_clock::now() - asked);
        worker.Post(WM_QUIT);
        EXPECT_EQ(worker.WaitForEnd(), 0u);
        ASSERT_EQ(messages.back(), Result(Echo, 1));

        const std::optional<ResponseTime> time = TakeResponseTime(Echo);
        ASSERT_TRUE(time.has_value()) << delay.count() << " ms";
        EXPECT_GE(*time, delay);
        EXPECT_LE(*time, waited);
        EXPECT_EQ(TakeResponseTime(Echo), std::nullopt) << "one time per result";
    }
}

}  // namespace
