// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in-process: start-up, the scheduler's passes and the exit sequence, against
// loopback servers standing in for the tag services.
#include "app/keepalive_dlg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>
#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "app/interval.h"
#include "app/keepalive_app.h"
#include "app/tray_icon.h"
#include "probes/probe_messages.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "tests/probes/probe_harness.h"
#include "tests/support/file_text.h"
#include "tests/support/loopback_server.h"
#include "tests/support/per_service.h"
#include "tests/support/process_events.h"
#include "tests/support/qt_messages.h"
#include "tests/support/recording_tray.h"
#include "tests/support/settings_file.h"
#include "winapi/message_box.h"
#include "winapi/message_box_testing.h"
#include "winapi/post_message.h"
#include "winapi/version.h"
#include "winapi/version_testing.h"
#include "winapi/win_app.h"
#include "winapi/winsock.h"
#include "winapi/winsock_testing.h"
#include "winapi/wnd_testing.h"

namespace {

using namespace std::chrono_literals;

const char* PortName(int service) {
    return kTagServices[service].portLookupName;
}

// Every service answers with the echo: FTP's and SMTP's "012" is not "220" but still an answer.
constexpr auto Answer = EchoPayload;

// Opens the gate a conversation waits at; the wait is bounded so that a failing test ends.
class Gate {
public:
    void Open() { m_open = true; }
    // Looks at the flag every millisecond, up to 10000 times, so it gives up after roughly ten
    // seconds. It returns in both cases and does not tell the caller which one it was.
    void Wait() const {
        for (int i = 0; i < 10000 && !m_open; ++i) {
            std::this_thread::sleep_for(1ms);
        }
    }

private:
    // Atomic because the test opens the gate on its own thread while the script polls it on the
    // server's thread.
    std::atomic<bool> m_open{false};
};

// Sees the exit sequence from inside: what stands when it destroys the window.
class ObservedDlg : public CKeepAliveDlg {
public:
    // The first three fields start with the opposite of what the exit test expects, so an exit
    // sequence that skipped DestroyWindow() would fail the checks instead of passing on defaults.
    struct AtDestroy {
        bool intervalTimerArmed = true;
        UINT intervalTimer = 1;
        bool ended[kTagServiceCount] = {};
        DWORD exitCode[kTagServiceCount] = {};
    };

    // The record belongs to the caller and must outlive the window: the exit sequence deletes the
    // window, and the test reads the record after that.
    explicit ObservedDlg(AtDestroy& seen) : m_seen(seen) {}

    BOOL DestroyWindow() override {
        // Timer 2 is the interval timer. KillTimer() doubles as the query here, since it succeeds
        // only for a timer that still exists.
        m_seen.intervalTimerArmed = KillTimer(2) != FALSE;  // FALSE: killed already
        m_seen.intervalTimer = m_nIntervalTimer;
        for (int i = 0; i < kTagServiceCount; ++i) {
            HANDLE handle = m_pWorkerThread[i]->m_hThread;
            // A timeout of 0 only polls: the flag tells whether the thread had already ended at
            // this moment, without giving it more time.
            m_seen.ended[i] = WaitForMultipleObjects(1, &handle, TRUE, 0) == WAIT_OBJECT_0;
            // STILL_ACTIVE is 259, the same number a worker ended by force reports here. The code
            // alone could not tell such a worker from one still running, so it has to be read
            // together with the ended flag.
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
        RemoveSettingsFile(AfxGetApp()->ProfilePath());
        SetProbeHost("127.0.0.1");
    }

    // Runs before the members are destroyed, so the workers are ended while the servers, the
    // services file and the socket library still exist. A test that has already seen its window go
    // must have set m_dlg to null.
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
            ports[PortName(i)] = m_servers[i]->Port();
        }
        m_services = std::make_unique<TestServices>(ports);
    }

    void Profile(const char* section, const char* key, int value) {
        AfxGetApp()->WriteProfileInt(section, key, value);
    }

    // No smart pointer may hold the window: it deletes itself at the end of the exit sequence, and
    // a second owner would delete it twice.
    void Open() { m_dlg = new CKeepAliveDlg(nullptr); }

    // The flag is shared with the worker thread, so it is copied under its lock and the copy is
    // returned after the lock is released.
    int Busy(int service) {
        m_dlg->m_lockBusy[service].Lock();
        const int busy = m_dlg->m_nBusy[service];
        m_dlg->m_lockBusy[service].Unlock();
        return busy;
    }

    std::size_t Contacts(int service) { return m_servers[service]->Accepted(); }

    // Waits by running the event loop, because the window's timers and posted messages are handled
    // there; a plain sleep would hold back the very ticks that lead to a contact.
    bool WaitForContacts(int service, std::size_t count) {
        return ProcessEventsUntil([&] { return Contacts(service) >= count; });
    }

    // The exit sequence, timed; the window is gone afterwards.
    std::chrono::steady_clock::duration Exit() {
        const auto start = std::chrono::steady_clock::now();
        m_dlg->OnExit();
        // OnExit() has deleted the window, so the pointer is cleared to keep TearDown() from
        // running the exit sequence a second time.
        m_dlg = nullptr;
        return std::chrono::steady_clock::now() - start;
    }

    // The exit sequence of a window whose six workers are idle, timed on this machine now: what
    // an exit costs beyond the waits of the design. Leaves the service running at start-up.
    std::chrono::steady_clock::duration IdleExit() {
        // Needs m_dlg to be null on entry, since Open() overwrites the pointer. Other stored keys,
        // such as the interval, are left as they are for the window opened next.
        Profile(kSectionProperties, kKeyAutomatic, 0);
        Open();
        const auto took = Exit();
        Profile(kSectionProperties, kKeyAutomatic, 1);
        return took;
    }

    // Declared first so that it is destroyed last: the services file goes, then the servers, and
    // the sockets stay started until both are gone.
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
        EXPECT_EQ(Contacts(i), 0u) << PortName(i);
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
        EXPECT_EQ(Contacts(i), 0u) << PortName(i);
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_dlg->m_nLastOutcome[Echo] == 1; }));
    EXPECT_EQ(m_dlg->m_stStatus[Echo].GetWindowText(), "Echo Service: Connected");
}

TEST_F(MainWindow, OnlyExactlyOneSelectsAndTheSelectionIsReadAtEveryTick) {
    Serve();
    Profile(kSectionProperties, kKeyInterval, 3600);
    // The key is stored as 2 and not left out, because an absent key selects Echo by default. The
    // status lines judge a 2 differently: they treat it as selected.
    Profile(kSectionAdvanced, kTagServices[Echo].profileKey, 2);
    Open();
    ProcessEventsFor(300ms);
    EXPECT_EQ(Contacts(Echo), 0u);

    Profile(kSectionAdvanced, kTagServices[Discard].profileKey, 1);
    Profile(kSectionAdvanced, kTagServices[TimeServer].profileKey, 1);
    // Calls the handler directly in place of a tick that would take an hour. The two keys were
    // written after the window was made, so these contacts show that the pass reads the profile
    // afresh.
    m_dlg->OnTimer(2);
    ASSERT_TRUE(WaitForContacts(Discard, 1));
    ASSERT_TRUE(WaitForContacts(TimeServer, 1));

    Profile(kSectionAdvanced, kTagServices[Echo].profileKey, 1);
    // Echo's key is 1 by now, so a pass started by this call would contact it. The unchanged
    // counts below show that no pass ran.
    m_dlg->OnTimer(3);  // not one of the window's timers
    ProcessEventsFor(200ms);
    EXPECT_EQ(Contacts(Echo), 0u);
    EXPECT_EQ(Contacts(Discard), 1u);
}

// A stop that comes before the start timer's tick leaves that first pass to run: whether the
// start was the program's own or a click's.
TEST_F(MainWindow, AStopBeforeTheFirstTickKeepsTheFirstPass) {
    Serve();
    Profile(kSectionProperties, kKeyInterval, 3600);
    Profile(kSectionProperties, kKeyAutomatic, 1);
    Open();
    m_dlg->StopService();
    ASSERT_TRUE(WaitForContacts(Echo, 1)) << "the start-up's first pass";
    EXPECT_EQ(m_dlg->m_nStartTimer, 0u);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Busy(Echo) == 0; }));

    m_dlg->StartService();
    m_dlg->StopService();
    ASSERT_TRUE(WaitForContacts(Echo, 2)) << "the click's first pass";
    EXPECT_EQ(m_dlg->m_nStartTimer, 0u);
    EXPECT_EQ(m_dlg->m_nIntervalTimer, 0u);
    EXPECT_EQ(m_dlg->m_bRunning, 0);
}

TEST_F(MainWindow, ABusyWorkerIsSkippedAndAskedAgainAtTheNextTick) {
    // Shared with the script, which runs on the server's thread and may outlive this frame.
    const auto gate = std::make_shared<Gate>();
    // Holds back the answer after reading the payload, which keeps the worker inside its probe,
    // and so busy, for as long as the gate is closed.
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
    // Three passes meet the busy worker. If they were queued instead of skipped, up to three more
    // contacts would follow once the gate opens.
    for (int tick = 0; tick < 3; ++tick) {
        m_dlg->OnTimer(2);
    }
    gate->Open();
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_dlg->m_nLastOutcome[Echo] == 1; }));
    // The outcome and the busy flag are awaited separately, as the test relies on no order between
    // them. The worker must be free before the quiet period, or a queued request might not have
    // had its chance to run.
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
    // Twenty contacts with no waiting time configured show that the zero interval keeps producing
    // passes, not just the first one.
    ASSERT_TRUE(WaitForContacts(Echo, 20));
    // Taken just before the exit to bound what follows: with 20 contacts here, at most 21 may be
    // counted afterwards, the extra one being a probe already under way.
    const std::size_t beforeExit = Contacts(Echo);
    EXPECT_LT(Exit(), 1s);
    // No requests piled up behind the one under way: the worker saw its quit right after it.
    EXPECT_LE(Contacts(Echo), beforeExit + 1);
    // Every record returned must hold the complete payload, so a conversation cut off in the
    // middle of its request would show up here.
    for (const ServerRecord& record : m_servers[Echo]->Finished(beforeExit)) {
        EXPECT_EQ(record.received, kProbePayload);
    }
}

TEST_F(MainWindow, ExitEndsAWorkerBlockedOnASilentServerAfterThreeSeconds) {
    Serve([](ServerSide& side) { side.ReadUntilEnd(); });
    Profile(kSectionProperties, kKeyInterval, 3600);
    const auto idle = IdleExit();
    ObservedDlg::AtDestroy seen;
    m_dlg = new ObservedDlg(seen);
    ASSERT_TRUE(WaitForContacts(Echo, 1));
    ASSERT_NE(m_dlg->m_nIntervalTimer, 0u);
    const auto took = Exit();
    EXPECT_GE(took, 2900ms);
    EXPECT_LT(took, 3500ms + 2 * idle);
    EXPECT_FALSE(seen.intervalTimerArmed);
    EXPECT_EQ(seen.intervalTimer, 0u);
    // Every worker is gone; only the one still running was ended by force, with 259.
    for (int i = 0; i < kTagServiceCount; ++i) {
        EXPECT_TRUE(seen.ended[i]) << PortName(i);
        EXPECT_EQ(seen.exitCode[i], i == Echo ? STILL_ACTIVE : 0u) << PortName(i);
    }
    // The forced end released the probe's socket: the server saw the connection end.
    EXPECT_EQ(m_servers[Echo]->Finished(1, 2s).size(), 1u);
}

TEST_F(MainWindow, AnIntervalTimerThatCannotBeHadEndsTheProgram) {
    Serve();
    MessageBoxRecorder boxes;
    HWND hwnd;
    {
        // Makes only timer 2 fail, and only while the window is being made; the inner scope ends
        // the failure before the event loop runs again.
        ScopedTimerFailure noTimer(2);
        Open();
        // The handle is kept because the window object may be gone by the time the loop below asks
        // whether the window still exists.
        hwnd = m_dlg->GetSafeHwnd();
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "All timers are used up for the system. Please try again later.");
    // The exit sequence follows on its own and the window goes away.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !PostMessage(hwnd, WM_APP + 100, 0, 0); }));
    // The window has left by itself, so TearDown() must not call into the deleted object.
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
    RemoveSettingsFile(AfxGetApp()->ProfilePath());  // nothing stored: the default
    PostMessage(m_dlg->GetSafeHwnd(), WM_PROBE_RESULT, kTagServiceCount, 1);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_dlg->m_stHost.GetWindowText() == "Host: localhost"; }));
    EXPECT_EQ(m_dlg->m_stStatus[Echo].GetWindowText(), "Echo Service: Connected");
}

// Each result's time reaches its line's tooltip, and its minute the history file at the exit
// unless the settings say not to keep one.
TEST_F(MainWindow, AResultsTimeIsInItsLinesTooltipAndItsMinuteInTheHistoryFile) {
    const std::string folder = std::string(std::getenv("XDG_STATE_HOME")) + "/tethrin";
    const QRegularExpression tip(
        QStringLiteral("^Last [0-9.]+ ms · average [0-9.]+ ms · 0 of 1 failed in the last hour$"));
    Serve();
    for (const int keep : {1, 0}) {
        std::filesystem::remove_all(folder);
        Profile(kSectionHistory, kKeyKeep, keep);
        Open();
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return m_dlg->m_stStatus[Echo].GetWindowText() == "Echo Service: Connected"; }));
        // The pointer rests on the line: the tip is the hour's figures.
        const auto restOn = [](QWidget* line) {
            ExpectedQtWarning raise("does not support raise()");  // the tip's, offscreen
            QHelpEvent rest(QEvent::ToolTip, QPoint(1, 1), line->mapToGlobal(QPoint(1, 1)));
            QCoreApplication::sendEvent(line, &rest);
            return line->toolTip();
        };
        const QString shown = restOn(m_dlg->m_stStatus[Echo].GetWidget());
        EXPECT_TRUE(tip.match(shown).hasMatch()) << shown.toStdString();
        QWidget* discard = m_dlg->m_stStatus[Discard].GetWidget();
        QHelpEvent rest(QEvent::ToolTip, QPoint(1, 1), discard->mapToGlobal(QPoint(1, 1)));
        QCoreApplication::sendEvent(discard, &rest);
        EXPECT_TRUE(discard->toolTip().isEmpty());

        // Without a pointer: a reader hears the same as the line's description, and the line the
        // keyboard moves to shows it as its tip.
        QWidget* echo = m_dlg->m_stStatus[Echo].GetWidget();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(echo)->text(QAccessible::Description),
                  shown);
        m_dlg->OnStatus();
        QWidget* host = m_dlg->m_stHost.GetWidget();
        QApplication::setActiveWindow(host->window());
        host->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(ProcessEventsUntil([host] { return host->hasFocus(); }));
        {
            // The release goes where the press put the focus, as the display sends it.
            ExpectedQtWarning raise("does not support raise()");
            QTest::keyPress(host, Qt::Key_Home);
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Home);
        }
        EXPECT_TRUE(echo->hasFocus());
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), shown);
        Exit();
        const std::string text = MinuteFilesText(folder);
        if (keep == 0) {
            EXPECT_EQ(text, "");
            continue;
        }
        const std::size_t row = text.find('\n') + 1;
        EXPECT_EQ(text.substr(0, row),
                  "minute,service,conversations,failures,min_ms,avg_ms,max_ms,last_error\n");
        EXPECT_EQ(text.substr(row + 20, 10), ",echo,1,0,") << text;
    }
}

// What a status line shows: its text and which of the window's pictures stands beside it.
enum class Picture { None, NotSelected, Connected, Error };

struct Line {
    const char* text;
    Picture picture;
};

// One thing that happens to the window: a probe's result or its sending, the Status command, a
// changed selection key or a changed host.
struct Step {
    enum Kind { Result, Sending, Status, Select, Host } kind;
    int service = 0;
    // For Result this is the packed outcome and error, for Select the number to store under the
    // service's key; the other kinds ignore it.
    LPARAM lParam = 0;
    const char* host = nullptr;
};

// Packs the two values as the result message carries them, with the outcome in the low word and
// the error in the high word.
Step ResultOf(int service, WORD outcome, WORD error) {
    return {Step::Result, service, MAKELPARAM(outcome, error)};
}
Step SendingData() {
    return {Step::Sending};
}
Step StatusCommand() {
    return {Step::Status};
}
Step SelectKey(int service, int value) {
    return {Step::Select, service, value};
}
Step HostSetting(const char* host) {
    return {Step::Host, 0, 0, host};
}

constexpr auto kNotSelected = PerService<Line>({
    {"Echo Service: Service not selected", Picture::NotSelected},
    {"Discard Service: Service not selected", Picture::NotSelected},
    {"FTP Service: Service not selected", Picture::NotSelected},
    {"Telnet Service: Service not selected", Picture::NotSelected},
    {"SMTP Service: Service not selected", Picture::NotSelected},
    {"Time Server Service: Service not selected", Picture::NotSelected},
});
constexpr Line kEmpty{"", Picture::None};

struct StatusCase {
    const char* name;
    const char* storedHost;                 // null: no host in the profile
    std::vector<std::pair<int, int>> keys;  // selection keys stored before the window is made
    // Carried out in order after the window is made. The expectations below are checked once,
    // after the last step.
    std::vector<Step> steps;
    const char* hostLine;
    std::array<Line, kTagServiceCount> lines;
    // An empty {} in the table means six zeros, which is both the state before any result and what
    // a failed probe leaves.
    std::array<int, kTagServiceCount> outcomes;
    bool shown;
    UINT trayIcon;  // the look the tray shows at the end
};

// GoogleTest finds this overload by its name and prints the case with it; without it, a failure
// would show the parameter's raw bytes.
void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.name;
}

// The initial content: Echo's line as the template has it, the others blank.
constexpr auto kInitial =
    PerService<Line>({kNotSelected[Echo], kEmpty, kEmpty, kEmpty, kEmpty, kEmpty});
// Status with nothing stored: Echo is selected by default and keeps its line, the rest are marked.
constexpr std::array<Line, kTagServiceCount> kAfterDefaultStatus = kNotSelected;
constexpr Line kEchoConnected{"Echo Service: Connected", Picture::Connected};

// Takes the array by value and returns the changed copy, so the shared constants stay as they are
// and calls can be nested to replace several lines, as the case with Echo and Telnet does.
std::array<Line, kTagServiceCount> With(std::array<Line, kTagServiceCount> lines, int service,
                                        Line line) {
    lines[static_cast<std::size_t>(service)] = line;
    return lines;
}

const std::vector<std::pair<int, int>> kAllSelected = [] {
    std::vector<std::pair<int, int>> keys;
    for (const TagServiceInfo& each : kTagServices) {
        keys.emplace_back(each.service, 1);
    }
    return keys;
}();

const StatusCase kStatusCases[] = {
    {"before any result", "gateway.test", {}, {}, "Host:", kInitial, {}, false, IDI_STOPPED},
    {"Status before any result marks the unselected services",
     "gateway.test",
     {},
     {StatusCommand()},
     "Host: gateway.test",
     kAfterDefaultStatus,
     {},
     true,
     IDI_STOPPED},
    {"Status before any result with all selected leaves the initial lines",
     "gateway.test",
     kAllSelected,
     {StatusCommand()},
     "Host: gateway.test",
     kInitial,
     {},
     true,
     IDI_STOPPED},
    {"a connected result",
     "gateway.test",
     {},
     {ResultOf(Echo, 1, 0)},
     "Host: gateway.test",
     With(kInitial, Echo, kEchoConnected),
     PerService<int>({1, 0, 0, 0, 0, 0}),
     false,
     IDI_CONNECTED},
    {"a refused connection",
     "gateway.test",
     {{Ftp, 1}},
     {ResultOf(Ftp, 0, 10061)},
     "Host: gateway.test",
     With(kInitial, Ftp, {"FTP Service: Connection refused", Picture::Error}),
     {},
     false,
     IDI_NO_SERVICE},
    {"outcome 0 with no error shows as connected",
     "gateway.test",
     {},
     {ResultOf(Echo, 0, 0)},
     "Host: gateway.test",
     With(kInitial, Echo, kEchoConnected),
     {},
     false,
     IDI_NO_SERVICE},
    {"only an outcome of exactly 1 counts as connected for the tray",
     "gateway.test",
     {},
     {ResultOf(Echo, 2, 0)},
     "Host: gateway.test",
     With(kInitial, Echo, kEchoConnected),
     PerService<int>({2, 0, 0, 0, 0, 0}),
     false,
     IDI_NO_SERVICE},
    {"a kept outcome of 1 while another service fails",
     "gateway.test",
     {{Telnet, 1}},
     {ResultOf(Echo, 1, 0), ResultOf(Telnet, 0, 10060)},
     "Host: gateway.test",
     With(With(kInitial, Echo, kEchoConnected), Telnet,
          {"Telnet Service: Connection timed out", Picture::Error}),
     PerService<int>({1, 0, 0, 0, 0, 0}),
     false,
     IDI_CONNECTED},
    {"a result for a service no longer selected is shown",
     "gateway.test",
     {},
     {ResultOf(Discard, 1, 0)},
     "Host: gateway.test",
     With(kInitial, Discard, {"Discard Service: Connected", Picture::Connected}),
     PerService<int>({0, 1, 0, 0, 0, 0}),
     false,
     IDI_CONNECTED},
    {"the next Status marks it again, keeps its outcome and Echo's line",
     "gateway.test",
     {},
     {ResultOf(Echo, 1, 0), ResultOf(Discard, 1, 0), StatusCommand()},
     "Host: gateway.test",
     With(kAfterDefaultStatus, Echo, kEchoConnected),
     PerService<int>({1, 1, 0, 0, 0, 0}),
     true,
     IDI_CONNECTED},
    {"a service selected again stays marked until its next result",
     "gateway.test",
     {},
     {StatusCommand(), SelectKey(Discard, 1), StatusCommand()},
     "Host: gateway.test",
     kAfterDefaultStatus,
     {},
     true,
     IDI_STOPPED},
    {"a key of 2 counts as selected and leaves its line",
     "gateway.test",
     {{Echo, 2}, {Smtp, 2}},
     {ResultOf(Echo, 1, 0), StatusCommand()},
     "Host: gateway.test",
     With(With(kAfterDefaultStatus, Echo, kEchoConnected), Smtp, kEmpty),
     PerService<int>({1, 0, 0, 0, 0, 0}),
     true,
     IDI_CONNECTED},
    {"a result for service 6 changes no line but the host's, and sets the tray",
     "gateway.test",
     {},
     {ResultOf(Echo, 1, 0), SendingData(), HostSetting("other.test"),
      ResultOf(kTagServiceCount, 0, 10061)},
     "Host: other.test",
     With(kInitial, Echo, kEchoConnected),
     PerService<int>({1, 0, 0, 0, 0, 0}),
     false,
     IDI_CONNECTED},
    {"a changed host shows at the next Status",
     "gateway.test",
     kAllSelected,
     {ResultOf(Echo, 1, 0), HostSetting("other.test"), StatusCommand()},
     "Host: other.test",
     With(kInitial, Echo, kEchoConnected),
     PerService<int>({1, 0, 0, 0, 0, 0}),
     true,
     IDI_CONNECTED},
    {"no stored host: the default host at a result",
     nullptr,
     {},
     {ResultOf(Echo, 1, 0)},
     "Host: localhost",
     With(kInitial, Echo, kEchoConnected),
     PerService<int>({1, 0, 0, 0, 0, 0}),
     false,
     IDI_CONNECTED},
    {"no stored host: the default host at Status",
     nullptr,
     {},
     {StatusCommand()},
     "Host: localhost",
     kAfterDefaultStatus,
     {},
     true,
     IDI_STOPPED},
};

class StatusWindow : public testing::TestWithParam<StatusCase> {
protected:
    // The test compares these handles directly with those held by the window, which works only as
    // long as LoadIcon() gives the same handle for the same resource each time.
    HICON PictureIcon(Picture picture) const {
        switch (picture) {
            case Picture::None:
                return nullptr;
            case Picture::NotSelected:
                return LoadIcon(IDI_STOPPED);
            case Picture::Connected:
                return LoadIcon(IDI_CONNECTED);
            case Picture::Error:
                return LoadIcon(IDI_NO_SERVICE);
        }
        return nullptr;
    }

    SocketsStarted m_sockets;
};

// Results and Status commands go through the window's own dispatch, as posted messages would.
TEST_P(StatusWindow, ShowsWhatTheResultsAndTheSelectionSay) {
    const StatusCase& c = GetParam();
    RemoveSettingsFile(AfxGetApp()->ProfilePath());
    CWinApp* app = AfxGetApp();
    app->WriteProfileInt(kSectionProperties, kKeyAutomatic, 0);
    if (c.storedHost != nullptr) {
        SetProbeHost(c.storedHost);
    }
    for (const auto& [service, value] : c.keys) {
        app->WriteProfileInt(kSectionAdvanced, kTagServices[service].profileKey, value);
    }
    auto* dlg = new CKeepAliveDlg(nullptr);
    // The tray shows results only while the service runs; its timers stay off, so that no probe
    // of its own reports in the middle of the case.
    dlg->m_bRunning = 1;
    for (const Step& step : c.steps) {
        switch (step.kind) {
            case Step::Result:
                dlg->SendMessage(WM_PROBE_RESULT, static_cast<WPARAM>(step.service), step.lParam);
                break;
            case Step::Sending:
                dlg->SendMessage(WM_PROBE_ACTIVITY, PROBE_SENDING, 0);
                break;
            case Step::Status:
                dlg->SendMessage(WM_COMMAND, ID_TRAY_STATUS, 0);
                break;
            case Step::Select:
                app->WriteProfileInt(kSectionAdvanced, kTagServices[step.service].profileKey,
                                     static_cast<int>(step.lParam));
                break;
            case Step::Host:
                SetProbeHost(step.host);
                break;
        }
    }
    EXPECT_EQ(dlg->m_stHost.GetWindowText(), c.hostLine);
    for (int i = 0; i < kTagServiceCount; ++i) {
        const Line& line = c.lines[static_cast<std::size_t>(i)];
        EXPECT_EQ(dlg->m_stStatus[i].GetWindowText(), line.text) << "line " << i;
        HICON expected = PictureIcon(line.picture);
        EXPECT_EQ(dlg->m_stStatusIcon[i].GetIcon(), expected) << "line " << i;
        // The picture on screen, not only the handle kept for it.
        const QPixmap shown = static_cast<QLabel*>(dlg->m_stStatusIcon[i].GetWidget())->pixmap();
        if (expected == nullptr) {
            EXPECT_TRUE(shown.isNull()) << "line " << i;
        } else {
            EXPECT_EQ(shown.toImage(), expected->pixmap(shown.size()).toImage()) << "line " << i;
        }
        EXPECT_EQ(dlg->m_nLastOutcome[i], c.outcomes[static_cast<std::size_t>(i)]) << "line " << i;
    }
    EXPECT_EQ(dlg->IsWindowVisible(), c.shown ? TRUE : FALSE);
    const TrayIconKey tray{dlg->GetSafeHwnd(), TRAY_ICON_ID};
    const auto trayIcon = [&] {
        const std::optional<TrayLook> look = RecordedTray().Shown(tray);
        return look ? look->icon : nullptr;
    };
    ProcessEventsUntil([&] { return trayIcon() == LoadIcon(c.trayIcon); }, 1s);
    EXPECT_EQ(trayIcon(), LoadIcon(c.trayIcon));
    dlg->OnExit();
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusWindow, testing::ValuesIn(kStatusCases));

TEST(StatusPictures, ConnectedAndErrorLookDifferent) {
    // Compares the drawn pixels, because two different handles could still hold the same picture,
    // and the pixel checks of the status lines could then not tell success from failure.
    EXPECT_NE(LoadIcon(IDI_CONNECTED)->pixmap(32, 32).toImage(),
              LoadIcon(IDI_NO_SERVICE)->pixmap(32, 32).toImage());
}

enum class Gesture { Enter, Escape, CloseBox };

// Takes the parameter through WithParamInterface because MainWindow already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class PutAway : public MainWindow, public testing::WithParamInterface<Gesture> {};

// Putting the window away hides it and nothing else: its lines stay, the interval timer keeps
// ticking and the workers keep probing.
TEST_P(PutAway, HidesTheWindowWhileTheProbesGoOn) {
    Serve();
    // One second is short enough for further ticks to come within the test, both before and after
    // the window is hidden.
    Profile(kSectionProperties, kKeyInterval, 1);
    Open();
    ASSERT_TRUE(WaitForContacts(Echo, 1));
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return m_dlg->m_stStatus[Echo].GetWindowText() == "Echo Service: Connected"; }));
    PostMessage(m_dlg->GetSafeHwnd(), WM_COMMAND, ID_TRAY_STATUS, 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_dlg->IsWindowVisible() == TRUE; }));
    // Kept to prove later that the window was hidden and shown again, and not destroyed and made
    // anew.
    QWidget* window = m_dlg->GetWidget();
    switch (GetParam()) {
        case Gesture::Enter: {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &press);
            break;
        }
        case Gesture::Escape: {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &press);
            break;
        }
        case Gesture::CloseBox:
            window->close();
            break;
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_dlg->IsWindowVisible() == FALSE; }));
    // Counted after the window is hidden, so the contact awaited below must be a new one: with 2
    // here, the test waits for 3.
    const std::size_t contacts = Contacts(Echo);
    EXPECT_EQ(m_dlg->GetWidget(), window);
    EXPECT_EQ(m_dlg->m_stStatus[Echo].GetWindowText(), "Echo Service: Connected");
    EXPECT_EQ(m_dlg->m_stStatusIcon[Echo].GetIcon(), m_dlg->m_hIconConnected);
    EXPECT_NE(m_dlg->m_nIntervalTimer, 0u);
    EXPECT_EQ(m_dlg->m_bRunning, 1);
    EXPECT_TRUE(WaitForContacts(Echo, contacts + 1)) << "the next interval's probe";

    // Status shows the same window again.
    PostMessage(m_dlg->GetSafeHwnd(), WM_COMMAND, ID_TRAY_STATUS, 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_dlg->IsWindowVisible() == TRUE; }));
    EXPECT_EQ(m_dlg->GetWidget(), window);
}

INSTANTIATE_TEST_SUITE_P(Gestures, PutAway,
                         testing::Values(Gesture::Enter, Gesture::Escape, Gesture::CloseBox));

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
    RemoveSettingsFile(AfxGetApp()->ProfilePath());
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
    // The largest number of whole seconds that fits: 4294967000 is 295 below the 32-bit maximum.
    // One second more is held at the maximum, as is 3000000000 s, which would otherwise wrap to
    // 2112827392 ms.
    EXPECT_EQ(IntervalMs(4294967), 4294967000u);
    EXPECT_EQ(IntervalMs(4294968), 0xFFFFFFFFu);  // would wrap to 704 ms
    EXPECT_EQ(IntervalMs(3000000000u), 0xFFFFFFFFu);
}

TEST(Application, ASocketStartThatFailsEndsWithItsMessageAndNoWindow) {
    MessageBoxRecorder boxes;
    // Must be in place before InitInstance(), which starts the sockets. The failure is expected to
    // end the start before a window is made, so the pointer stays null and there is nothing to
    // close.
    ScopedSocketInitFailure failure;
    CKeepAliveApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.m_pKeepAliveDlg, nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Windows sockets initialization failed.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Tethrin");
}

}  // namespace
