// The main window in-process: start-up, the scheduler's passes and the exit sequence, against
// loopback servers standing in for the tag services.
#include "app/keepalive_dlg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "app/interval.h"
#include "app/keepalive_app.h"
#include "platform/message_box.h"
#include "platform/post_message.h"
#include "platform/version.h"
#include "platform/win_app.h"
#include "platform/winsock.h"
#include "probes/probe_messages.h"
#include "res/resource.h"
#include "settings/profile_keys.h"
#include "tests/probes/probe_harness.h"
#include "tests/support/loopback_server.h"
#include "tests/support/process_events.h"

namespace {

using namespace std::chrono_literals;

const char* const kServiceNames[kTagServiceCount] = {"echo",   "discard", "ftp",
                                                     "telnet", "smtp",    "daytime"};

// Every service answers with the echo: FTP's and SMTP's "012" is not "220" but still an answer.
constexpr auto Answer = EchoPayload;

// Opens the gate a conversation waits at; the wait is bounded so that a failing test ends.
class Gate {
public:
    void Open() { m_open = true; }
    void Wait() const {
        for (int i = 0; i < 10000 && !m_open; ++i) {
            std::this_thread::sleep_for(1ms);
        }
    }

private:
    std::atomic<bool> m_open{false};
};

// Sees the exit sequence from inside: what stands when it destroys the window.
class ObservedDlg : public CKeepAliveDlg {
public:
    struct AtDestroy {
        bool intervalTimerArmed = true;
        UINT intervalTimer = 1;
        bool ended[kTagServiceCount] = {};
        DWORD exitCode[kTagServiceCount] = {};
    };

    explicit ObservedDlg(AtDestroy& seen) : m_seen(seen) {}

    BOOL DestroyWindow() override {
        m_seen.intervalTimerArmed = KillTimer(2) != FALSE;  // FALSE: killed already
        m_seen.intervalTimer = m_nIntervalTimer;
        for (int i = 0; i < kTagServiceCount; ++i) {
            HANDLE handle = m_pWorkerThread[i]->m_hThread;
            m_seen.ended[i] = WaitForMultipleObjects(1, &handle, TRUE, 0) == WAIT_OBJECT_0;
            GetExitCodeThread(handle, &m_seen.exitCode[i]);
        }
        return CKeepAliveDlg::DestroyWindow();
    }

private:
    AtDestroy& m_seen;
};

class MainWindow : public testing::Test {
protected:
    void SetUp() override {
        unlink(AfxGetApp()->ProfilePath().c_str());
        SetProbeHost("127.0.0.1");
    }

    void TearDown() override {
        if (m_dlg != nullptr) {
            m_dlg->OnExit();  // the window deletes itself
        }
    }

    // Servers for all six services, `echo` with the given script, and the services file that
    // points the probes at them.
    void Serve(LoopbackServer::Script echo = Answer) {
        std::map<std::string, std::uint16_t> ports;
        for (int i = 0; i < kTagServiceCount; ++i) {
            m_servers[i] = std::make_unique<LoopbackServer>(i == Echo ? echo : Answer);
            ports[kServiceNames[i]] = m_servers[i]->Port();
        }
        m_services = std::make_unique<TestServices>(ports);
    }

    void Profile(const char* section, const char* key, int value) {
        AfxGetApp()->WriteProfileInt(section, key, value);
    }

    void Open() { m_dlg = new CKeepAliveDlg(nullptr); }

    int Busy(int service) {
        m_dlg->m_lockBusy[service].Lock();
        const int busy = m_dlg->m_nBusy[service];
        m_dlg->m_lockBusy[service].Unlock();
        return busy;
    }

    std::size_t Contacts(int service) { return m_servers[service]->Accepted(); }

    bool WaitForContacts(int service, std::size_t count) {
        return ProcessEventsUntil([&] { return Contacts(service) >= count; });
    }

    // The exit sequence, timed; the window is gone afterwards.
    std::chrono::steady_clock::duration Exit() {
        const auto start = std::chrono::steady_clock::now();
        m_dlg->OnExit();
        m_dlg = nullptr;
        return std::chrono::steady_clock::now() - start;
    }

    SocketsStarted m_sockets;
    std::unique_ptr<LoopbackServer> m_servers[kTagServiceCount];
    std::unique_ptr<TestServices> m_services;
    CKeepAliveDlg* m_dlg = nullptr;
};

TEST_F(MainWindow, ManualModeStartsSixIdleWorkersAndNoTimers) {
    Serve();
    Profile(kSectionProperties, kKeyAutomatic, 0);
    Open();
    EXPECT_EQ(m_dlg->m_bRunning, 0);
    EXPECT_EQ(m_dlg->m_nStartTimer, 0u);
    EXPECT_EQ(m_dlg->m_nIntervalTimer, 0u);
    for (CWinThread* worker : m_dlg->m_pWorkerThread) {
        EXPECT_NE(worker, nullptr);
    }
    EXPECT_EQ(m_dlg->m_nIntervalMs, 60000u);  // nothing stored: 60 s
    ProcessEventsFor(300ms);
    for (int i = 0; i < kTagServiceCount; ++i) {
        EXPECT_EQ(Contacts(i), 0u) << kServiceNames[i];
    }
    EXPECT_LT(Exit(), 1s);  // idle workers end at once: nobody is ended by force
}

TEST_F(MainWindow, AutomaticModeProbesOnlyEchoOnceWhenNothingIsSelected) {
    Serve();
    Profile(kSectionProperties, kKeyInterval, 3600);
    Open();  // "Automatic" absent: not the Windows 95 family, so the service runs
    EXPECT_EQ(m_dlg->m_bRunning, 1);
    EXPECT_EQ(m_dlg->m_nIntervalMs, 3600000u);
    EXPECT_NE(m_dlg->m_nIntervalTimer, 0u);
    ASSERT_TRUE(WaitForContacts(Echo, 1));
    ProcessEventsFor(300ms);
    EXPECT_EQ(m_dlg->m_nStartTimer, 0u);  // the start timer ticked once and is gone
    EXPECT_EQ(Contacts(Echo), 1u);
    for (int i = Discard; i < kTagServiceCount; ++i) {
        EXPECT_EQ(Contacts(i), 0u) << kServiceNames[i];
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_dlg->m_nLastOutcome[Echo] == 1; }));
    EXPECT_EQ(m_dlg->m_stStatus[Echo].GetWindowText(), "Echo Service: Connected");
}

TEST_F(MainWindow, OnlyExactlyOneSelectsAndTheSelectionIsReadAtEveryTick) {
    Serve();
    Profile(kSectionProperties, kKeyInterval, 3600);
    Profile(kSectionAdvanced, kKeyEcho, 2);
    Open();
    ProcessEventsFor(300ms);
    EXPECT_EQ(Contacts(Echo), 0u);

    Profile(kSectionAdvanced, kKeyDiscard, 1);
    Profile(kSectionAdvanced, kKeyTimeServer, 1);
    m_dlg->OnTimer(2);
    ASSERT_TRUE(WaitForContacts(Discard, 1));
    ASSERT_TRUE(WaitForContacts(TimeServer, 1));

    Profile(kSectionAdvanced, kKeyEcho, 1);
    m_dlg->OnTimer(3);  // not one of the window's timers
    ProcessEventsFor(200ms);
    EXPECT_EQ(Contacts(Echo), 0u);
    EXPECT_EQ(Contacts(Discard), 1u);
}

TEST_F(MainWindow, ABusyWorkerIsSkippedAndAskedAgainAtTheNextTick) {
    // Shared with the script, which runs on the server's thread and may outlive this frame.
    const auto gate = std::make_shared<Gate>();
    Serve([gate](ServerSide& side) {
        if (side.Read(kProbePayload.size())) {
            gate->Wait();
            side.Send(kProbePayload);
        }
    });
    Profile(kSectionProperties, kKeyInterval, 3600);
    Open();
    ASSERT_TRUE(WaitForContacts(Echo, 1));
    EXPECT_EQ(Busy(Echo), 1);
    for (int tick = 0; tick < 3; ++tick) {
        m_dlg->OnTimer(2);
    }
    gate->Open();
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_dlg->m_nLastOutcome[Echo] == 1; }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Busy(Echo) == 0; }));
    ProcessEventsFor(200ms);
    EXPECT_EQ(Contacts(Echo), 1u);  // nothing was remembered from the skipped ticks

    m_dlg->OnTimer(2);
    EXPECT_TRUE(WaitForContacts(Echo, 2));
}

TEST_F(MainWindow, AnIntervalOfZeroAsksEachWorkerAgainAsSoonAsItIsFree) {
    Serve();
    Profile(kSectionProperties, kKeyInterval, 0);
    Open();
    EXPECT_EQ(m_dlg->m_nIntervalMs, 0u);
    ASSERT_TRUE(WaitForContacts(Echo, 20));
    const std::size_t beforeExit = Contacts(Echo);
    EXPECT_LT(Exit(), 1s);
    // No requests piled up behind the one under way: the worker saw its quit right after it.
    EXPECT_LE(Contacts(Echo), beforeExit + 1);
    for (const ServerRecord& record : m_servers[Echo]->Finished(beforeExit)) {
        EXPECT_EQ(record.received, kProbePayload);
    }
}

TEST_F(MainWindow, ExitEndsAWorkerBlockedOnASilentServerAfterThreeSeconds) {
    Serve([](ServerSide& side) { side.ReadUntilEnd(); });
    Profile(kSectionProperties, kKeyInterval, 3600);
    ObservedDlg::AtDestroy seen;
    m_dlg = new ObservedDlg(seen);
    ASSERT_TRUE(WaitForContacts(Echo, 1));
    ASSERT_NE(m_dlg->m_nIntervalTimer, 0u);
    const auto took = Exit();
    EXPECT_GE(took, 2900ms);
    EXPECT_LT(took, 3500ms);
    EXPECT_FALSE(seen.intervalTimerArmed);
    EXPECT_EQ(seen.intervalTimer, 0u);
    // Every worker is gone; only the one still running was ended by force, with 259.
    for (int i = 0; i < kTagServiceCount; ++i) {
        EXPECT_TRUE(seen.ended[i]) << kServiceNames[i];
        EXPECT_EQ(seen.exitCode[i], i == Echo ? STILL_ACTIVE : 0u) << kServiceNames[i];
    }
    // The forced end released the probe's socket: the server saw the connection end.
    EXPECT_EQ(m_servers[Echo]->Finished(1, 2s).size(), 1u);
}

TEST_F(MainWindow, AnIntervalTimerThatCannotBeHadEndsTheProgram) {
    Serve();
    MessageBoxRecorder boxes;
    HWND hwnd;
    {
        ScopedTimerFailure noTimer(2);
        Open();
        hwnd = m_dlg->GetSafeHwnd();
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "All timers are used up for the system. Please try again later.");
    // The exit sequence follows on its own and the window goes away.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !PostMessage(hwnd, WM_APP + 100, 0, 0); }));
    m_dlg = nullptr;
}

TEST_F(MainWindow, ResultsRewriteTheirServicesLine) {
    Profile(kSectionProperties, kKeyAutomatic, 0);
    Open();
    struct Case {
        WPARAM service;
        LPARAM lParam;
        const char* line;
        int outcome;
    };
    const Case cases[] = {
        {Echo, 1, "Echo Service: Connected", 1},
        {Ftp, MAKELPARAM(0, 10061), "FTP Service: Connection refused", 0},
        {Smtp, 0, "SMTP Service: Connected", 0},
        {TimeServer, MAKELPARAM(0, 10072), "Time Server Service: Winsock error not defined", 0},
    };
    for (const Case& c : cases) {
        PostMessage(m_dlg->GetSafeHwnd(), WM_PROBE_RESULT, c.service, c.lParam);
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return m_dlg->m_stStatus[c.service].GetWindowText() == c.line;
        })) << c.line;
        EXPECT_EQ(m_dlg->m_nLastOutcome[c.service], c.outcome);
        EXPECT_EQ(m_dlg->m_stHost.GetWindowText(), "Host: 127.0.0.1");
    }
    SetProbeHost("example.test");
    PostMessage(m_dlg->GetSafeHwnd(), WM_PROBE_RESULT, kTagServiceCount, 1);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return m_dlg->m_stHost.GetWindowText() == "Host: example.test"; }));
    ASSERT_EQ(unlink(AfxGetApp()->ProfilePath().c_str()), 0);  // nothing stored: the default
    PostMessage(m_dlg->GetSafeHwnd(), WM_PROBE_RESULT, kTagServiceCount, 1);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_dlg->m_stHost.GetWindowText() == "Host: localhost"; }));
    EXPECT_EQ(m_dlg->m_stStatus[Echo].GetWindowText(), "Echo Service: Connected");
}

TEST(MainWindowDefaults, TheWindows95FamilyDefaultsToManual) {
    struct Case {
        DWORD version;
        BOOL windows95;
    };
    const Case cases[] = {
        {0x80000004, TRUE},   // Windows 95 family, version 4
        {0x80000A04, TRUE},   // minor versions do not matter
        {0x80000003, FALSE},  // the family's top bit, but older than 4
        {0x00000004, FALSE},  // Windows NT 4
        {0x00000000, FALSE},
    };
    unlink(AfxGetApp()->ProfilePath().c_str());
    SocketsStarted sockets;
    for (const Case& c : cases) {
        ScopedVersion version(c.version);
        auto* dlg = new CKeepAliveDlg(nullptr);
        EXPECT_EQ(dlg->IsWindows95(), c.windows95) << std::hex << c.version;
        EXPECT_EQ(dlg->m_bRunning, c.windows95 ? 0 : 1) << std::hex << c.version;
        dlg->OnExit();
    }
    EXPECT_EQ(GetVersion() & 0x80000000u, 0u);  // this system answers as no Windows 95
}

TEST(Interval, SecondsBecomeMillisecondsWithoutWrappingAround) {
    EXPECT_EQ(IntervalMs(0), 0u);
    EXPECT_EQ(IntervalMs(60), 60000u);
    EXPECT_EQ(IntervalMs(4294967), 4294967000u);
    EXPECT_EQ(IntervalMs(4294968), 0xFFFFFFFFu);  // would wrap to 704 ms
    EXPECT_EQ(IntervalMs(3000000000u), 0xFFFFFFFFu);
}

TEST(Application, ASocketStartThatFailsEndsWithItsMessageAndNoWindow) {
    MessageBoxRecorder boxes;
    ScopedSocketInitFailure failure;
    CKeepAliveApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.m_pKeepAliveDlg, nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Windows sockets initialization failed.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Tethrin");
}

}  // namespace
