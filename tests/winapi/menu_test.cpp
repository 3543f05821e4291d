// SPDX-License-Identifier: GPL-3.0-or-later
// Menus: the tray menu resource, menus built by AppendMenu, real popups run on the offscreen
// platform and left by keyboard, the recorder, and the system menu's stand-in.
#include "winapi/menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "tests/support/process_events.h"
#include "tests/support/qt_messages.h"
#include "tests/support/recording_wnd.h"
#include "winapi/menu_testing.h"
#include "winapi/wnd.h"

namespace {

using namespace std::chrono_literals;

// Once the popup is open, does `act` to it; the menu is closed with Escape if act left it open.
void WhenPopupOpens(std::function<void(QMenu*)> act) {
    // The zero timer fires only when an event loop next turns, so call this before the
    // TrackPopupMenu call whose loop will run act. The lambda holds its own copy of act because
    // this function has returned by then.
    QTimer::singleShot(0, [act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        act(menu);
    });
}

// sendEvent delivers the key before it returns and does not take ownership, so an event on the
// stack is enough.
void Press(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Makes the action with that text current and takes it with Return, as a user would.
std::function<void(QMenu*)> Pick(const char* text) {
    // Only the pointer is captured, so text has to outlive the returned function; the callers pass
    // literals. The match is on the whole text with its ampersand: "E&xit", not "Exit".
    return [text](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->text() == QLatin1String(text)) {
                menu->setActiveAction(action);
                Press(menu, Qt::Key_Return);
                return;
            }
        }
        // Escape ends the menu's loop here; without it the test would stay blocked in
        // TrackPopupMenu after the failure is noted.
        ADD_FAILURE() << "no item " << text;
        Press(menu, Qt::Key_Escape);
    };
}

TEST(MenuResource, TheTrayMenuHasFiveCommandsAndTwoSeparatorsInOrder) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(104));
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    // The resource is an outer menu with a single entry, and the commands sit in the popup under
    // that entry.
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    struct Expected {
        UINT flags;
        UINT id;
        const char* text;
    };
    const Expected expected[] = {
        {MF_STRING, 32776, "&Status"},        {MF_STRING, 32773, "&Options"},
        {MF_STRING, 32775, "&Help"},          {MF_SEPARATOR, 0, ""},
        {MF_STRING, 32772, "&About Tethrin"}, {MF_SEPARATOR, 0, ""},
        {MF_STRING, 32771, "E&xit"},
    };
    // Fatal, because the loop below indexes Items() by the length of the expected table.
    ASSERT_EQ(popup->GetMenuItemCount(), static_cast<int>(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const CMenu::Item& item = popup->Items()[i];
        EXPECT_EQ(item.flags, expected[i].flags) << i;
        EXPECT_EQ(item.id, expected[i].id) << i;
        EXPECT_EQ(item.text, expected[i].text) << i;
        EXPECT_EQ(item.popup, nullptr) << i;
    }
}

TEST(MenuResource, LoadingFailsForAnUnknownIdOrAMenuAlreadyHeld) {
    CMenu menu;
    // A failed load leaves the object without a menu, which is why the load of 104 below can still
    // succeed.
    EXPECT_FALSE(menu.LoadMenu(9999));
    EXPECT_FALSE(menu.IsMenu());
    ASSERT_TRUE(menu.LoadMenu(104));
    EXPECT_FALSE(menu.LoadMenu(104));
    // The outer menu has one entry, so 0 is its only valid position; the one past it and a
    // negative one both give null.
    EXPECT_EQ(menu.GetSubMenu(1), nullptr);
    EXPECT_EQ(menu.GetSubMenu(-1), nullptr);
    EXPECT_TRUE(menu.DestroyMenu());
    // -1 means that no menu is held, which differs from 0 for a menu without items. Once
    // destroyed, the object can load again.
    EXPECT_EQ(menu.GetMenuItemCount(), -1);
    EXPECT_TRUE(menu.LoadMenu(104));
}

TEST(Menu, AppendMenuNeedsAMenuAndTakesStringsAndSeparators) {
    CMenu menu;
    EXPECT_FALSE(menu.AppendMenu(MF_STRING, 1, "one"));
    ASSERT_TRUE(menu.CreatePopupMenu());
    EXPECT_TRUE(menu.AppendMenu(MF_STRING, 1, "one"));
    EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
    // A null text is kept as an empty string and the item still counts.
    EXPECT_TRUE(menu.AppendMenu(MF_STRING, 2, nullptr));
    // The refused popup item adds nothing: the count below stays at the three items accepted
    // before it.
    EXPECT_FALSE(menu.AppendMenu(MF_POPUP, 3, "nested"));
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.Items()[1].flags, MF_SEPARATOR);
    EXPECT_EQ(menu.Items()[2].text, "");
}

class TrackPopup : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use m_popup without
    // checking it. It is reached through m_menu, which is held as a member for as long as the test
    // runs.
    void SetUp() override {
        ASSERT_TRUE(m_menu.LoadMenu(104));
        m_popup = m_menu.GetSubMenu(0);
    }
    CMenu m_menu;
    CMenu* m_popup = nullptr;
    RecordingWnd m_owner;
};

// The offscreen platform says that it cannot raise a popup or grab the keyboard for it.
constexpr const char* kOffscreenPopup = "This plugin does not support";

TEST_F(TrackPopup, AChosenItemIsPostedToTheOwnerAsItsCommand) {
    ExpectedQtWarning offscreen(kOffscreenPopup);
    QPoint shownAt;
    WhenPopupOpens([&shownAt](QMenu* menu) {
        // The position is read before Pick closes the menu; shownAt is filled in by the time
        // TrackPopupMenu returns.
        shownAt = menu->pos();
        Pick("&About Tethrin")(menu);
    });
    EXPECT_TRUE(m_popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 40, 30, &m_owner));
    EXPECT_EQ(shownAt, QPoint(40, 30));
    // The choice is already made at this point, yet the command arrives only when events are
    // processed below.
    EXPECT_TRUE(m_owner.received.empty()) << "posted, not sent";
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_owner.received.empty(); }));
    EXPECT_EQ(m_owner.received[0].message, WM_COMMAND);
    EXPECT_EQ(m_owner.received[0].wParam, 32772u);
}

TEST_F(TrackPopup, LeavingTheMenuChoosesNothing) {
    ExpectedQtWarning offscreen(kOffscreenPopup);
    WhenPopupOpens([](QMenu* menu) { Press(menu, Qt::Key_Escape); });
    EXPECT_TRUE(m_popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 10, 10, &m_owner));
    // An empty list right after the call would prove nothing, since a command is posted and comes
    // later; this gives a stray one time to arrive.
    ProcessEventsFor(50ms);
    EXPECT_TRUE(m_owner.received.empty());
}

TEST_F(TrackPopup, WithReturnCmdTheChoiceIsReturnedNotPosted) {
    ExpectedQtWarning offscreen(kOffscreenPopup);
    WhenPopupOpens(Pick("E&xit"));
    // With TPM_RETURNCMD the result is the chosen id, here 32771, and 0 when the menu is left.
    // Without the flag, leaving the menu still counts as success.
    EXPECT_EQ(m_popup->TrackPopupMenu(TPM_RETURNCMD, 10, 10, &m_owner), 32771);
    WhenPopupOpens([](QMenu* menu) { Press(menu, Qt::Key_Escape); });
    EXPECT_EQ(m_popup->TrackPopupMenu(TPM_RETURNCMD, 10, 10, &m_owner), 0);
    ProcessEventsFor(50ms);
    EXPECT_TRUE(m_owner.received.empty());
}

// The four refusals are an object with no menu, a popup with no items, a null owner and an owner
// that has no window. No popup opens, so nothing is scheduled to close one.
TEST_F(TrackPopup, NothingToShowOrNoOwnerFails) {
    CMenu empty;
    EXPECT_FALSE(empty.TrackPopupMenu(0, 0, 0, &m_owner));
    ASSERT_TRUE(empty.CreatePopupMenu());
    EXPECT_FALSE(empty.TrackPopupMenu(0, 0, 0, &m_owner));
    EXPECT_FALSE(m_popup->TrackPopupMenu(0, 0, 0, nullptr));
    CWnd noWindow;
    EXPECT_FALSE(m_popup->TrackPopupMenu(0, 0, 0, &noWindow));
}

TEST_F(TrackPopup, TheRecorderTakesTheMenuAndAnswersWithItsChoice) {
    // While the recorder exists no real popup runs, so the test needs neither a key press nor the
    // expected platform warning.
    PopupMenuRecorder recorder;
    EXPECT_TRUE(m_popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 5, 6, &m_owner));
    // The first call had no choice set and posts nothing; this one answers the second call, hence
    // exactly one message at the end.
    recorder.Choose(32775);
    EXPECT_TRUE(m_popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 7, 8, &m_owner));
    ASSERT_EQ(recorder.Menus().size(), 2u);
    const RecordedPopupMenu& first = recorder.Menus()[0];
    // Separators are recorded too, with id 0, so the fourth command, "&About Tethrin", is at index
    // 4 after three commands and one separator.
    EXPECT_EQ(first.ids, (std::vector<UINT>{32776, 32773, 32775, 0, 32772, 0, 32771}));
    EXPECT_EQ(first.texts[4], "&About Tethrin");
    EXPECT_EQ(first.point.x, 5);
    EXPECT_EQ(first.point.y, 6);
    // TPM_LEFTALIGN is zero, so only the other flag remains of the two passed.
    EXPECT_EQ(first.flags, TPM_RIGHTBUTTON);
    EXPECT_EQ(first.owner, m_owner.GetSafeHwnd());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_owner.received.empty(); }));
    ASSERT_EQ(m_owner.received.size(), 1u);
    EXPECT_EQ(m_owner.received[0].wParam, 32775u);
}

TEST(SystemMenu, StandardEntriesPlusAppendedOnesAndRevertingDropsThem) {
    RecordingWnd wnd;
    CMenu* menu = wnd.GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 2);
    EXPECT_EQ(menu->Items()[0].id, SC_MOVE);
    EXPECT_EQ(menu->Items()[1].id, SC_CLOSE);
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, 0x0010, "&About ...");
    // Asking again with FALSE gives the same menu, so entries appended earlier stay in it.
    EXPECT_EQ(wnd.GetSystemMenu(FALSE), menu);
    EXPECT_EQ(menu->GetMenuItemCount(), 4);
    // Reverting returns null and drops the appended entries, so the menu is fetched anew
    // afterwards and the earlier pointer is not used again.
    EXPECT_EQ(wnd.GetSystemMenu(TRUE), nullptr);
    EXPECT_EQ(wnd.GetSystemMenu(FALSE)->GetMenuItemCount(), 2);
    CWnd noWindow;
    EXPECT_EQ(noWindow.GetSystemMenu(FALSE), nullptr);
}

// The window's context menu is the system menu; a choice arrives as WM_SYSCOMMAND, and the
// default handling of SC_CLOSE closes the window.
TEST(SystemMenu, TheContextMenuSendsSystemCommands) {
    ExpectedQtWarning offscreen(kOffscreenPopup);
    RecordingWnd wnd;
    wnd.GetSystemMenu(FALSE)->AppendMenu(MF_STRING, 0x0010, "About");
    wnd.ShowWindow(SW_SHOWNORMAL);
    // The order matters: "&Close" closes the window, so it has to be the last case.
    const struct {
        const char* text;
        UINT command;
    } cases[] = {{"About", 0x0010}, {"&Close", SC_CLOSE}};
    for (const auto& c : cases) {
        // Cleared each round, so that received[0] is the message of this round's choice and not of
        // an earlier one.
        wnd.received.clear();
        WhenPopupOpens(Pick(c.text));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 4),
                                wnd.GetWidget()->mapToGlobal(QPoint(3, 4)));
        QApplication::sendEvent(wnd.GetWidget(), &event);
        ASSERT_TRUE(ProcessEventsUntil([&] { return !wnd.received.empty(); })) << c.text;
        EXPECT_EQ(wnd.received[0].message, WM_SYSCOMMAND) << c.text;
        EXPECT_EQ(wnd.received[0].wParam, c.command) << c.text;
    }
    EXPECT_FALSE(wnd.IsWindowVisible());
}

TEST(CursorPos, GivesThePointersScreenPosition) {
    EXPECT_FALSE(GetCursorPos(nullptr));
    QCursor::setPos(12, 34);
    POINT point;
    ASSERT_TRUE(GetCursorPos(&point));
    // The expected point is read back instead of being taken as 12, 34, so the test holds even
    // where the platform does not move the pointer as asked.
    const QPoint expected = QCursor::pos();
    EXPECT_EQ(point.x, expected.x());
    EXPECT_EQ(point.y, expected.y());
}

}  // namespace
