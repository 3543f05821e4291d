// SPDX-License-Identifier: GPL-3.0-or-later
// The Options command's effect on the running program: OK restarts or stops the service by what
// the sheet stored, anything else changes nothing; against loopback servers for the services.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <map>
#include <memory>

#include "app/keepalive_dlg.h"
#include "app/tray_icon.h"
#include "res/resource.h"
#include "settings/profile_keys.h"
#include "tests/probes/probe_harness.h"
#include "tests/support/file_text.h"
#include "tests/support/loopback_server.h"
#include "tests/support/modal_driver.h"
#include "tests/support/process_events.h"
#include "tests/support/recording_tray.h"
#include "tests/support/settings_file.h"
#include "winapi/message_box.h"
#include "winapi/message_box_testing.h"
#include "winapi/modal_loop.h"
#include "winapi/post_message.h"
#include "winapi/win_app.h"
#include "winapi/wnd_testing.h"

namespace {

using namespace std::chrono_literals;

// Checks what the Options command does to the running scheduler, by opening the real sheet and
// working its controls as a user would. Each test opens the main window on a prepared profile,
// with every service's port pointed at a loopback server, then runs the command while a
// ModalDriver acts inside the sheet's loop. The results are read from the dialog's own fields,
// from the recorded tray look and from the number of connections each server accepted. Most
// effects arrive through timers and workers, so the tests process events until they show.
const char* PortName(int service) {
    return kTagServices[service].portLookupName;
}

// Drops the & that marks the shortcut key and matches by prefix, so "&Manual" would be found as
// "Manual". The first match wins; with none, the test is marked failed and null comes back.
QRadioButton* Radio(QWidget* sheet, const char* text) {
    for (auto* radio : sheet->findChildren<QRadioButton*>()) {
        if (QString(radio->text()).remove(QLatin1Char('&')).startsWith(QString::fromUtf8(text))) {
            return radio;
        }
    }
    ADD_FAILURE() << "no radio button " << text;
    return nullptr;
}

// An editable combo box has a line edit as its child, which is skipped here; the first line edit
// with another parent is taken. Null is returned without a test failure.
QLineEdit* IntervalBox(QWidget* sheet) {
    for (auto* edit : sheet->findChildren<QLineEdit*>()) {
        if (qobject_cast<QComboBox*>(edit->parentWidget()) == nullptr) {
            return edit;
        }
    }
    return nullptr;
}

// What the scheduler holds, to show that a command left it as it was.
struct SchedulerState {
    int running;
    UINT startTimer;
    UINT intervalTimer;
    UINT intervalMs;
    std::vector<int> outcomes;
    friend bool operator==(const SchedulerState&, const SchedulerState&) = default;
};

class OptionsCommand : public testing::Test {
protected:
    // The servers come first because their ports are known only once they exist; TestServices then
    // maps each service's lookup name to its server's port. The settings file is removed so that
    // no earlier test's choices carry over.
    void SetUp() override {
        RemoveSettingsFile(AfxGetApp()->ProfilePath());
        std::map<std::string, std::uint16_t> ports;
        for (int i = 0; i < kTagServiceCount; ++i) {
            m_servers[i] = std::make_unique<LoopbackServer>(EchoPayload);
            ports[PortName(i)] = m_servers[i]->Port();
        }
        m_services = std::make_unique<TestServices>(ports);
        SetProbeHost("127.0.0.1");
    }

    // OnExit ends the window and deletes the dialog, so there is no delete here. A test that has
    // already ended the program must set m_dlg to null.
    void TearDown() override {
        if (m_dlg != nullptr) {
            m_dlg->OnExit();
        }
    }

    // The main window in that mode, its interval an hour: the passes seen come from starts.
    void Open(int automatic) {
        AfxGetApp()->WriteProfileInt(kSectionProperties, kKeyAutomatic, automatic);
        AfxGetApp()->WriteProfileInt(kSectionProperties, kKeyInterval, 3600);
        m_dlg = new CKeepAliveDlg(nullptr);
    }

    void Options(std::vector<ModalDriver::Step> steps) {
        // The driver has to exist before the call below, which returns only when the sheet has
        // closed; the steps run inside that call.
        ModalDriver driver(std::move(steps));
        m_dlg->OnOptions();
    }

    SchedulerState State() const {
        return {
            m_dlg->m_bRunning, m_dlg->m_nStartTimer, m_dlg->m_nIntervalTimer, m_dlg->m_nIntervalMs,
            std::vector<int>(std::begin(m_dlg->m_nLastOutcome), std::end(m_dlg->m_nLastOutcome))};
    }

    std::optional<TrayLook> Look() const {
        return RecordedTray().Shown(TrayIconKey{m_dlg->GetSafeHwnd(), TRAY_ICON_ID});
    }
    // Icon and tip must both match. This and LooksStopped can both be false, as when the icon
    // shows a pass's result or no icon is shown.
    bool LooksRunning() const {
        return Look() && Look()->icon == LoadIcon(IDI_RUNNING) &&
               Look()->tip == LoadString(IDS_TRAY_RUNNING);
    }
    bool LooksStopped() const {
        return Look() && Look()->icon == LoadIcon(IDI_STOPPED) &&
               Look()->tip == LoadString(IDS_TRAY_STOPPED);
    }

    // Reads the count under that service's own lock, so that it is not taken in the middle of
    // another thread's change.
    int Busy(int service) {
        m_dlg->m_lockBusy[service].Lock();
        const int busy = m_dlg->m_nBusy[service];
        m_dlg->m_lockBusy[service].Unlock();
        return busy;
    }

    std::size_t Contacts(int service) const { return m_servers[service]->Accepted(); }

    SocketsStarted m_sockets;
    MessageBoxRecorder m_boxes;
    std::unique_ptr<LoopbackServer> m_servers[kTagServiceCount];
    // Declared after the servers whose ports it was given, so it is destroyed before them.
    std::unique_ptr<TestServices> m_services;
    CKeepAliveDlg* m_dlg = nullptr;
};

TEST_F(OptionsCommand, OkInAutomaticStartsAStoppedServiceWithAPassAtOnceAndClearsTheOutcomes) {
    Open(0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return LooksStopped(); }));
    for (int& outcome : m_dlg->m_nLastOutcome) {
        // Cleared outcomes are 0, so a nonzero value in every slot makes the clearing visible.
        outcome = 1;
    }
    Options({[](QWidget* sheet) {
        user::Tick(Radio(sheet, "Automatic"));
        // Differs from the 3600 that Open stored, so the 1800000 ms expected below can only come
        // from the sheet: 1800 s times 1000.
        user::Retype(IntervalBox(sheet), "1800");
        user::Press(sheet, "OK");
    }});
    EXPECT_EQ(m_dlg->m_bRunning, 1);
    EXPECT_NE(m_dlg->m_nStartTimer, 0u);
    EXPECT_NE(m_dlg->m_nIntervalTimer, 0u);
    EXPECT_EQ(m_dlg->m_nIntervalMs, 1800000u) << "the interval is taken afresh";
    EXPECT_EQ(State().outcomes, std::vector<int>(kTagServiceCount, 0));
    EXPECT_TRUE(ProcessEventsUntil([&] { return LooksRunning(); }));
    // The start timer's pass: the interval timer would not tick for half an hour.
    EXPECT_TRUE(ProcessEventsUntil([&] { return Contacts(Echo) == 1; }));
    EXPECT_TRUE(ProcessEventsUntil([&] { return m_dlg->m_nLastOutcome[Echo] == 1; }));
}

TEST_F(OptionsCommand, OkInAutomaticOnARunningServiceRestartsItWithAnotherPass) {
    Open(1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Contacts(Echo) == 1; }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_dlg->m_nLastOutcome[Echo] == 1; }));
    // Waits for the first probe to be over as well as its outcome to be in, so the restart's pass
    // meets an idle service and the second contact is its own.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Busy(Echo) == 0; }));
    ASSERT_FALSE(LooksRunning()) << "the pass's result shows";
    // Nothing is edited: OK alone is enough to restart a service in automatic mode.
    Options({[](QWidget* sheet) { user::Press(sheet, "OK"); }});
    EXPECT_EQ(m_dlg->m_bRunning, 1);
    EXPECT_TRUE(LooksRunning());
    EXPECT_EQ(m_dlg->m_nLastOutcome[Echo], 0);
    EXPECT_TRUE(ProcessEventsUntil([&] { return Contacts(Echo) == 2; }));
}

TEST_F(OptionsCommand, OkInManualStopsARunningService) {
    Open(1);
    AfxGetApp()->WriteProfileInt(kSectionProperties, kKeyInterval, 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Contacts(Echo) == 1; }));
    Options({[](QWidget* sheet) {
        user::Retype(IntervalBox(sheet), "1");
        user::Tick(Radio(sheet, "Manual"));
        user::Press(sheet, "OK");
    }});
    EXPECT_EQ(m_dlg->m_bRunning, 0);
    EXPECT_EQ(m_dlg->m_nIntervalTimer, 0u);
    // The interval typed, 1 s, is taken over as 1000 ms even though the service is being stopped.
    EXPECT_EQ(m_dlg->m_nIntervalMs, 1000u);
    EXPECT_TRUE(ProcessEventsUntil([&] { return LooksStopped(); }));
    const std::size_t seen = Contacts(Echo);
    // One and a half intervals of 1 s, long enough for a timer left running to make another
    // contact.
    ProcessEventsFor(1500ms);
    EXPECT_EQ(Contacts(Echo), seen) << "no pass after the stop, though the interval is 1 s";
}

TEST_F(OptionsCommand, AnIntervalTimerThatCannotBeHadLeavesTheServiceAsThePartsSay) {
    Open(0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return LooksStopped(); }));
    m_dlg->m_nLastOutcome[Ftp] = 1;
    {
        // Only timer 2 is refused, and only within this block. The start timer is still granted,
        // which is why the service counts as running and makes one pass although m_nIntervalTimer
        // stays 0.
        ScopedTimerFailure noTimer(2);
        Options({[](QWidget* sheet) {
            user::Tick(Radio(sheet, "Automatic"));
            user::Press(sheet, "OK");
        }});
    }
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text,
              "All timers are used up for the system. Please try again later.");
    EXPECT_EQ(m_dlg->m_bRunning, 1);
    EXPECT_EQ(m_dlg->m_nIntervalTimer, 0u);
    EXPECT_EQ(m_dlg->m_nLastOutcome[Ftp], 1) << "outcomes are not cleared";
    EXPECT_TRUE(LooksStopped()) << "nor is the icon changed";
    EXPECT_TRUE(ProcessEventsUntil([&] { return Contacts(Echo) == 1; })) << "timer 1's pass";
}

enum class Leave { CancelButton, Escape, CloseBox };

class OptionsCommandLeft : public OptionsCommand, public testing::WithParamInterface<Leave> {};

// Everything edited, then the sheet left without OK: no file change and no change of what runs,
// though the interval was changed on the page.
TEST_P(OptionsCommandLeft, StoresNothingAndChangesNothing) {
    Open(1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_dlg->m_nLastOutcome[Echo] == 1; }));
    // Set by hand so that the comparison of states covers a second nonzero outcome; a restart
    // would clear it to 0.
    m_dlg->m_nLastOutcome[Smtp] = 1;
    const std::string file = ReadWholeFile(AfxGetApp()->ProfilePath());
    const SchedulerState before = State();
    const std::size_t trayCalls = RecordedTray().Calls().size();
    Options({[](QWidget* sheet) {
        user::Retype(sheet->findChild<QComboBox*>(), "elsewhere.example");
        user::Retype(IntervalBox(sheet), "7");
        user::Tick(Radio(sheet, "Manual"));
        user::ChooseTab(sheet, 1);
        for (auto* box : sheet->findChildren<QAbstractButton*>()) {
            // The visibility check leaves out the buttons of the tab just left, so the Manual
            // choice made there is not ticked over.
            if (box->isCheckable() && box->isVisible()) {
                user::Tick(box);
            }
        }
        switch (GetParam()) {
            case Leave::CancelButton:
                user::Press(sheet, "Cancel");
                break;
            case Leave::Escape:
                // Sent to the widget that has the focus, as a real key press would be, so the key
                // must find its way from there to the sheet.
                user::PressKey(sheet->focusWidget(), Qt::Key_Escape);
                break;
            case Leave::CloseBox:
                sheet->close();
                break;
        }
    }});
    EXPECT_EQ(ReadWholeFile(AfxGetApp()->ProfilePath()), file);
    EXPECT_EQ(State(), before);
    // Gives a late icon change or a restart's pass time to arrive before the counts are compared;
    // the one contact allowed is the pass from Open.
    ProcessEventsFor(100ms);
    EXPECT_EQ(RecordedTray().Calls().size(), trayCalls);
    EXPECT_EQ(Contacts(Echo), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, OptionsCommandLeft,
                         testing::Values(Leave::CancelButton, Leave::Escape, Leave::CloseBox));

// At logout the quit signal's Exit arrives while the sheet is up: the sheet is cancelled, the
// command returns, then the program ends; nothing is stored.
TEST_F(OptionsCommand, AnExitAskedForWhileTheSheetIsUpStoresNothing) {
    Open(0);
    const std::string file = ReadWholeFile(AfxGetApp()->ProfilePath());
    // Kept apart from m_dlg because the handle is still used for polling after the dialog has been
    // deleted.
    const HWND window = m_dlg->GetSafeHwnd();
    ModalDriver driver({[window](QWidget* sheet) {
        user::Retype(IntervalBox(sheet), "9");
        // The step presses no button, so the sheet's closing has to come from this request. The
        // exit command is posted only once the modal loops have ended, when OnOptions is no longer
        // on the stack.
        AfterModalLoops([window] { PostMessage(window, WM_COMMAND, ID_TRAY_EXIT, 0); });
    }});
    PostMessage(window, WM_COMMAND, ID_TRAY_OPTIONS, 0);  // as the tray menu sends it
    // The message is posted only for its return value, which turns false once the window no longer
    // exists.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !PostMessage(window, WM_APP + 100, 0, 0); }));
    // Keeps TearDown from calling OnExit on the deleted dialog.
    m_dlg = nullptr;  // gone with its window
    EXPECT_EQ(driver.StepsRun(), 1u);
    EXPECT_EQ(ReadWholeFile(AfxGetApp()->ProfilePath()), file);
}

}  // namespace
