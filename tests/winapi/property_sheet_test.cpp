// SPDX-License-Identifier: GPL-3.0-or-later
// The property sheet's framework behaviours, with pages of the test's own on templates 106 and
// 107, driven through the sheet's real widgets.
#include "winapi/property_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/modal_driver.h"
#include "tests/support/process_events.h"
#include "winapi/data_exchange.h"
#include "winapi/message_box.h"
#include "winapi/message_box_testing.h"
#include "winapi/modal_loop.h"

namespace {

using namespace std::chrono_literals;

// What the pages were asked to do, in order, as "<page>:<call>".
using Calls = std::vector<std::string>;

// A page that logs the calls it gets into a list owned by someone else. The list is held by
// reference, so it must outlive the page, and pages sharing one list give a single ordering across
// all of them.
class RecordingPage : public CPropertyPage {
public:
    RecordingPage(UINT nIDTemplate, std::string name, Calls& calls)
        : CPropertyPage(nIDTemplate), m_name(std::move(name)), m_calls(calls) {}

    int endInOk = 0;  // nonzero: OnOK ends the run with it

protected:
    BOOL OnInitDialog() override {
        m_calls.push_back(m_name + ":init");
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override {
        m_calls.push_back(m_name + ":active");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        // The base class runs first here, unlike in the two methods above, because the entry
        // depends on its answer: ":left" when the page may be left, ":refused" when validation
        // failed.
        const BOOL ok = CPropertyPage::OnKillActive();
        m_calls.push_back(m_name + (ok ? ":left" : ":refused"));
        return ok;
    }
    void OnOK() override {
        m_calls.push_back(m_name + ":ok");
        // Zero means the page lets OK carry on to the next page. The base OnOK is not called in
        // either case.
        if (endInOk != 0) {
            EndDialog(endInOk);
        }
    }

private:
    std::string m_name;
    Calls& m_calls;
};

// Template 106 with its interval box exchanged as a number.
class NumberPage : public RecordingPage {
public:
    explicit NumberPage(Calls& calls) : RecordingPage(IDD_PROPERTIES, "number", calls) {}
    UINT value = 60;

protected:
    // Moves the number between box and member, in the direction pDX asks for, then checks its
    // range. The limits span all 32-bit unsigned values, so the tests here provoke a refusal with
    // text that is not a number, such as "12a".
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_INTERVAL, value);
        DDV_MinMaxUInt(pDX, value, 0, 4294967295u);
    }
};

// A sheet with its pages and their shared log in one object. The log is declared before the pages,
// so it is constructed before them and destroyed after them.
class TwoPageSheet : public CPropertySheet {
public:
    explicit TwoPageSheet(CWnd* parent = nullptr)
        : CPropertySheet(IDS_OPTIONS_CAPTION, parent),
          number(calls),
          plain(IDD_ADVANCED, "plain", calls) {
        // The order of adding is the page order: number is index 0 and plain is index 1, which the
        // tab numbers in the tests rely on.
        AddPage(&number);
        AddPage(&plain);
    }
    Calls calls;
    NumberPage number;
    RecordingPage plain;
};

// Finds the first line edit that is not the inner edit of a combo box, since an editable QComboBox
// holds a QLineEdit of its own. Returns null when there is none.
QLineEdit* IntervalBox(QWidget* window) {
    for (auto* edit : window->findChildren<QLineEdit*>()) {
        if (edit->parent() != nullptr && !edit->parent()->inherits("QComboBox")) {
            return edit;
        }
    }
    return nullptr;
}

// DoModal blocks until the sheet closes, so the checks on the open sheet sit in a step handed to
// the driver beforehand, and that step must end the run itself. What follows DoModal checks the
// state left behind: no windows and no active page.
TEST(CPropertySheet, ShowsItsCaptionTabsAndButtonsWithTheFirstPageOnly) {
    TwoPageSheet sheet;
    ModalDriver driver({[&](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), QString("Options"));
        auto* tabs = window->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(0), QString("Properties"));
        EXPECT_EQ(tabs->tabText(1), QString("Advanced"));
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_TRUE(sheet.number.GetSafeHwnd());
        EXPECT_FALSE(sheet.plain.GetSafeHwnd()) << "a page gets its window when first shown";
        EXPECT_EQ(sheet.calls, (Calls{"number:init", "number:active"}));
        EXPECT_TRUE(sheet.number.GetWidget()->isVisible());
        EXPECT_TRUE(user::Button(window, "OK")->isDefault());
        EXPECT_TRUE(user::Button(window, "Cancel")->isEnabled());
        EXPECT_FALSE(user::Button(window, "&Apply")->isEnabled());
        EXPECT_TRUE(user::Button(window, "Help")->isEnabled());
        // The text comes from the initial value of NumberPage's member, carried into the box by
        // its data exchange.
        EXPECT_EQ(IntervalBox(window)->text(), QString("60"));
        user::Press(window, "Cancel");
    }});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_FALSE(sheet.GetSafeHwnd());
    EXPECT_FALSE(sheet.number.GetSafeHwnd());
    EXPECT_EQ(sheet.GetActiveIndex(), -1);
    EXPECT_EQ(sheet.calls.size(), 2u) << "Cancel calls no page";
}

TEST(CPropertySheet, AnotherTabValidatesThePageLeftAndRefreshesThePageShown) {
    TwoPageSheet sheet;
    ModalDriver driver({[&](QWidget* window) {
        // The spaces and leading zeros make the refresh visible: " 007 " is stored as 7 on
        // leaving, and the box shows "7" on return. Had the box merely kept its text, it would
        // still read " 007 ".
        user::Retype(IntervalBox(window), " 007 ");
        user::ChooseTab(window, 1);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(sheet.number.value, 7u);
        EXPECT_TRUE(sheet.plain.GetWidget()->isVisible());
        EXPECT_FALSE(sheet.number.GetWidget()->isVisible());
        user::ChooseTab(window, 0);
        EXPECT_EQ(IntervalBox(window)->text(), QString("7")) << "refreshed from the member";
        user::ChooseTab(window, 1);
        user::Press(window, "Cancel");
    }});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(sheet.calls,
              (Calls{"number:init", "number:active", "number:left", "plain:init", "plain:active",
                     "plain:left", "number:active", "number:left", "plain:active"}))
        << "the page made on the second visit is not made again";
}

// Both ways of leaving, a tab and OK, meet the same refusal. Each adds one message box and one
// "number:refused", hence two of each, while the final Cancel adds neither because it does not
// validate. The member keeps its 60.
TEST(CPropertySheet, APageThatFailsItsValidationStaysActiveWithTheFocusOnTheBox) {
    MessageBoxRecorder boxes;
    TwoPageSheet sheet;
    ModalDriver driver({[&](QWidget* window) {
        QLineEdit* box = IntervalBox(window);
        user::Retype(box, "12a");
        user::ChooseTab(window, 1);
        auto* tabs = window->findChild<QTabWidget*>();
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_FALSE(sheet.plain.GetSafeHwnd());
        EXPECT_TRUE(sheet.number.GetWidget()->isVisible());
        EXPECT_EQ(window->focusWidget(), box);
        EXPECT_EQ(box->selectedText(), QString("12a")) << "so that typing replaces it";
        user::Press(window, "OK");
        // Gives a close that was wrongly under way time to happen before the window is checked.
        ProcessEventsFor(50ms);
        EXPECT_TRUE(window->isVisible()) << "OK is refused the same way";
        user::Press(window, "Cancel");
    }});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    for (const RecordedMessageBox& box : boxes.Boxes()) {
        EXPECT_EQ(box.text, "Please enter a positive integer.");
        EXPECT_EQ(box.caption, "Tethrin");
    }
    EXPECT_EQ(sheet.calls,
              (Calls{"number:init", "number:active", "number:refused", "number:refused"}));
    EXPECT_EQ(sheet.number.value, 60u);
}

// One way of pressing OK: which pages have been shown, which one is active and whether the first
// page ends the run. okOnSecond counts only when visitSecond is set.
struct OkCase {
    const char* name;
    bool visitSecond;
    bool okOnSecond;
    int firstEnds;
    INT_PTR result;
    Calls tail;  // the calls from OK on
};

class SheetOk : public testing::TestWithParam<OkCase> {};

// OK validates the active page, then calls OnOK on every page that has a window, in page order;
// a page that ends the run there ends the OK too.
TEST_P(SheetOk, CallsEveryPageWithAWindowInOrder) {
    const OkCase& c = GetParam();
    TwoPageSheet sheet;
    sheet.number.endInOk = c.firstEnds;
    ModalDriver driver({[&](QWidget* window) {
        if (c.visitSecond) {
            user::ChooseTab(window, 1);
            if (!c.okOnSecond) {
                user::ChooseTab(window, 0);
            }
        }
        // Drops the calls made by opening and by changing tabs, so that only those caused by OK
        // are compared with the tail.
        sheet.calls.clear();
        user::Press(window, "OK");
    }});
    EXPECT_EQ(sheet.DoModal(), c.result);
    EXPECT_EQ(sheet.calls, c.tail);
}

// In the last case OK is pressed on the second page, so "plain:left" comes first. The first page's
// OnOK then ends the run with 32774, DoModal returns that number and "plain:ok" never follows. In
// the first case the second page was never shown, so it has no window and gets no call. The lambda
// turns each name into the test's suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetOk,
    testing::Values(
        OkCase{"FirstPageOnly", false, false, 0, IDOK, {"number:left", "number:ok"}},
        OkCase{"BothOnTheFirst", true, false, 0, IDOK, {"number:left", "number:ok", "plain:ok"}},
        OkCase{"BothOnTheSecond", true, true, 0, IDOK, {"plain:left", "number:ok", "plain:ok"}},
        OkCase{"FirstEndsTheRun", true, true, 32774, 32774, {"plain:left", "number:ok"}}),
    [](const testing::TestParamInfo<OkCase>& param) { return std::string(param.param.name); });

// Runs the same sheet object twice, with one driver step for each run.
TEST(CPropertySheet, EveryRunMakesThePagesWindowsAnew) {
    TwoPageSheet sheet;
    auto visitBoth = [&](QWidget* window) {
        user::ChooseTab(window, 1);
        user::Press(window, "Cancel");
    };
    ModalDriver driver({visitBoth, visitBoth});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(std::count(sheet.calls.begin(), sheet.calls.end(), "number:init"), 2);
    EXPECT_EQ(std::count(sheet.calls.begin(), sheet.calls.end(), "plain:init"), 2);
    // The first run logs five calls: init and active for the first page, its leaving, then init
    // and active for the second. Index 5 is therefore the first call of the second run.
    EXPECT_EQ(sheet.calls[5], "number:init") << "the second run starts on the first page";
}

// The ways to close the sheet without pressing one of its buttons.
enum class Gesture { Enter, Escape, CloseBox };

// For Enter, pageCalls is 2, from "number:left" and "number:ok". The cancelling gestures call no
// page, so theirs is 0.
struct GestureCase {
    Gesture gesture;
    INT_PTR result;
    std::size_t pageCalls;  // after the two of opening
};

class SheetGesture : public testing::TestWithParam<GestureCase> {};

// As in any dialog, Enter is OK, and Escape and the close box are Cancel, from inside the page.
TEST_P(SheetGesture, EndsTheRunAsItsButtonWould) {
    TwoPageSheet sheet;
    ModalDriver driver({[&](QWidget* window) {
        QLineEdit* box = IntervalBox(window);
        switch (GetParam().gesture) {
            case Gesture::Enter:
                user::PressKey(box, Qt::Key_Return);
                break;
            case Gesture::Escape:
                user::PressKey(box, Qt::Key_Escape);
                break;
            case Gesture::CloseBox:
                window->close();
                break;
        }
        // Keeps the step going until the gesture has taken effect, and fails it if the sheet stays
        // open.
        EXPECT_TRUE(ProcessEventsUntil([&] { return !window->isVisible(); }));
    }});
    EXPECT_EQ(sheet.DoModal(), GetParam().result);
    EXPECT_EQ(sheet.calls.size(), 2 + GetParam().pageCalls);
}

INSTANTIATE_TEST_SUITE_P(Gestures, SheetGesture,
                         testing::Values(GestureCase{Gesture::Enter, IDOK, 2},
                                         GestureCase{Gesture::Escape, IDCANCEL, 0},
                                         GestureCase{Gesture::CloseBox, IDCANCEL, 0}));

// Takes the commands a sheet sends its parent.
class ParentWindow : public CWnd {
public:
    ParentWindow() { AttachWidget(new QWidget, true); }
    std::vector<WPARAM> commands;

protected:
    // Notes WM_COMMAND messages and still hands every message on to the base class, so the window
    // behaves as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) {
            commands.push_back(wParam);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The command list is compared after the run, so it also shows that Cancel sends the parent
// nothing: ID_HELP is the single entry.
TEST(CPropertySheet, HelpPassesTheHelpCommandToTheParentAndKeepsTheSheet) {
    ParentWindow parent;
    TwoPageSheet sheet(&parent);
    ModalDriver driver({[&](QWidget* window) {
        EXPECT_EQ(window->parentWidget(), parent.GetWidget());
        user::Press(window, "Help");
        EXPECT_TRUE(ProcessEventsUntil([&] { return !parent.commands.empty(); }));
        // The command has arrived by now; this further wait would let a sheet that Help wrongly
        // closed disappear before the check.
        ProcessEventsFor(50ms);
        EXPECT_TRUE(window->isVisible());
        user::Press(window, "Cancel");
    }});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(parent.commands, (std::vector<WPARAM>{ID_HELP}));
    EXPECT_EQ(sheet.calls.size(), 2u);
}

// The parent is held by a unique_ptr so that it can be destroyed in the middle of the run. The
// second tab is opened first, so both pages have windows that must go. The result is -1, which
// tells this ending apart from a Cancel.
TEST(CPropertySheet, AParentThatGoesAwayEndsTheRunWithNoPageCalled) {
    auto parent = std::make_unique<ParentWindow>();
    TwoPageSheet sheet(parent.get());
    ModalDriver driver({[&](QWidget*) {
        user::ChooseTab(QApplication::activeModalWidget(), 1);
        // Nothing in the step touches the sheet's window after this, since that window is a child
        // of the parent's widget.
        parent.reset();
    }});
    EXPECT_EQ(sheet.DoModal(), -1);
    EXPECT_FALSE(sheet.number.GetSafeHwnd());
    EXPECT_FALSE(sheet.plain.GetSafeHwnd());
    EXPECT_EQ(std::count(sheet.calls.begin(), sheet.calls.end(), "number:ok"), 0);
}

// The Exit a quit signal asks for waits until the sheet is cancelled and its window gone.
TEST(CPropertySheet, ARequestToRunAfterTheModalLoopsCancelsTheSheetFirst) {
    TwoPageSheet sheet;
    bool ran = false;
    bool sheetWasGone = false;
    // The step presses no button: the request alone has to end the run with IDCANCEL. Whether the
    // window is gone is noted inside the callback, because a look after DoModal could not show
    // which came first.
    ModalDriver driver({[&](QWidget*) {
        AfterModalLoops([&] {
            ran = true;
            sheetWasGone = !sheet.GetSafeHwnd();
        });
    }});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // The callback may still be pending when DoModal returns, so events are processed until it has
    // run.
    EXPECT_TRUE(ProcessEventsUntil([&] { return ran; }));
    EXPECT_TRUE(sheetWasGone);
    EXPECT_EQ(sheet.calls.size(), 2u) << "Cancel calls no page";
}

// No driver is needed, as DoModal returns -1 without opening a window. Asking for page 0 of an
// empty sheet gives null.
TEST(CPropertySheet, WithoutPagesThereIsNothingToShow) {
    CPropertySheet sheet(IDS_OPTIONS_CAPTION);
    EXPECT_EQ(sheet.DoModal(), -1);
    EXPECT_EQ(sheet.GetPage(0), nullptr);
}

}  // namespace
