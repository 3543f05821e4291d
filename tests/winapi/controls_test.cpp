// SPDX-License-Identifier: GPL-3.0-or-later
// Controls on templates: the editable sorted drop-down combo box, single-line edits, automatic
// radio buttons and check boxes, and the exchange of an unsigned integer with an edit box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <optional>

#include "res/resource.h"
#include "tests/support/modal_driver.h"
#include "winapi/button.h"
#include "winapi/combo_box.h"
#include "winapi/data_exchange.h"
#include "winapi/message_box.h"
#include "winapi/message_box_testing.h"

namespace {

// Template 106's controls bound the way a page binds them, in a window of its own.
class PropertiesControls : public CDialog {
public:
    PropertiesControls() : CDialog(IDD_PROPERTIES) {}
    CComboBox host;
    CButton manual;
    CButton automatic;
    UINT value = 0;
    UINT minValue = 0;
    // The largest 32-bit unsigned value, so that with minValue 0 the range check refuses nothing
    // until a test narrows it.
    UINT maxValue = 4294967295u;

    // Usable only after Create, when the exchange has bound host to its widget; lineEdit() is
    // non-null because the combo box is editable.
    QLineEdit* HostEdit() const { return static_cast<QComboBox*>(host.GetWidget())->lineEdit(); }
    QLineEdit* IntervalEdit() {
        return static_cast<QLineEdit*>(GetDlgItem(IDC_INTERVAL)->GetWidget());
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, IDC_HOST_COMBO, host);
        DDX_Text(pDX, IDC_INTERVAL, value);
        // By MFC's rule a range check directly follows the DDX_ call for the same value: it tests
        // what was just read, and a refusal sends the focus to the control exchanged last.
        DDV_MinMaxUInt(pDX, value, minValue, maxValue);
        DDX_Control(pDX, IDC_MANUAL, manual);
        DDX_Control(pDX, IDC_AUTOMATIC, automatic);
    }
};

class Controls : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // bound controls without checking them.
        ASSERT_TRUE(dlg.Create(IDD_PROPERTIES));
        dlg.ShowWindow(SW_SHOWNORMAL);
    }
    PropertiesControls dlg;
};

TEST_F(Controls, TheSortedComboBoxPlacesEntriesWithoutRegardToCaseAndKeepsItsText) {
    user::Retype(dlg.host.GetWidget(), "typed");
    struct Add {
        const char* text;
        int index;
    };
    // Traced: zulu stands alone at 0, Alpha goes before it at 0, mike between them at 1. The later
    // alpha equals Alpha without case and lands behind it at 1, which moves mike to 2 and zulu to
    // 3.
    for (const Add& add : {Add{"zulu", 0}, Add{"Alpha", 0}, Add{"mike", 1}, Add{"alpha", 1}}) {
        EXPECT_EQ(dlg.host.AddString(add.text), add.index) << add.text;
        EXPECT_EQ(dlg.host.GetWindowText(), "typed") << add.text;
    }
    ASSERT_EQ(dlg.host.GetCount(), 4);
    const char* const order[] = {"Alpha", "alpha", "mike", "zulu"};
    for (int i = 0; i < 4; ++i) {
        CString entry;
        dlg.host.GetLBText(i, entry);
        EXPECT_EQ(entry, order[i]) << i;
    }
    // Index 4 is one past the last entry. The string starts as "x" to show that the failed call
    // empties it rather than leaving it alone.
    CString none = "x";
    dlg.host.GetLBText(4, none);
    EXPECT_EQ(none, "");
}

TEST_F(Controls, FindStringExactMatchesWholeEntriesWithoutRegardToCaseGoingRound) {
    for (const char* text : {"alpha", "Alpha", "zulu"}) {
        dlg.host.AddString(text);  // Alpha, alpha... in whatever order they sort to
    }
    struct Find {
        int start;
        const char* text;
        int index;
    };
    // The search begins at the entry after start and wraps until it has tried start itself. From
    // 1, "alpha" tries zulu at 2 and then matches at 0; from 2, "zulu" comes all the way round to
    // 2 again. A start of -1 begins at the top.
    const Find cases[] = {
        {-1, "ALPHA", 0}, {0, "alpha", 1}, {1, "alpha", 0},  // after the start, going round
        {-1, "Zulu", 2},  {2, "zulu", 2},  {-1, "alph", CB_ERR}, {-1, "", CB_ERR},
    };
    for (const Find& c : cases) {
        EXPECT_EQ(dlg.host.FindStringExact(c.start, c.text), c.index) << c.start << " " << c.text;
    }
}

TEST_F(Controls, TheEditPartTakesNoMoreThanItsLimitAndNoLineBreak) {
    ASSERT_TRUE(dlg.host.LimitText(8));
    user::Retype(dlg.host.GetWidget(), "abcdefghijk");
    EXPECT_EQ(dlg.host.GetWindowText(), "abcdefgh");
    // The cursor goes into the middle so that the key would have to insert, which must neither
    // push out the last letter nor overwrite one.
    dlg.HostEdit()->setCursorPosition(2);
    user::PressKey(dlg.HostEdit(), Qt::Key_X);
    EXPECT_EQ(dlg.host.GetWindowText(), "abcdefgh") << "a full box takes no key";

    // Eleven characters with the line breaks, eight without, which is just the limit. The whole
    // "hostname" fits only if the breaks are dropped before the limit is applied; cutting first
    // would leave "hostna".
    QGuiApplication::clipboard()->setText("host\r\nname\n");
    user::Retype(dlg.host.GetWidget(), "");
    user::PressKey(dlg.HostEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dlg.host.GetWindowText(), "hostname");

    // The Interval box is single-line as well.
    QLineEdit* interval = dlg.IntervalEdit();
    user::Retype(interval, "1");
    QGuiApplication::clipboard()->setText("2\n3");
    user::PressKey(interval, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(interval->text(), QString("123"));
}

TEST_F(Controls, AutomaticRadioButtonsOfOneGroupUncheckEachOtherWhenClicked) {
    user::Tick(dlg.manual.GetWidget());
    EXPECT_EQ(dlg.manual.GetCheck(), BST_CHECKED);
    EXPECT_EQ(dlg.automatic.GetCheck(), BST_UNCHECKED);
    user::Tick(dlg.automatic.GetWidget());
    EXPECT_EQ(dlg.manual.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dlg.automatic.GetCheck(), BST_CHECKED);

    // The program's SetCheck changes one button alone, unchecking included.
    dlg.manual.SetCheck(BST_CHECKED);
    EXPECT_EQ(dlg.automatic.GetCheck(), BST_CHECKED);
    // Unchecking one by one shows that the group may end with no button checked, a state that
    // clicks do not lead to.
    dlg.automatic.SetCheck(BST_UNCHECKED);
    dlg.manual.SetCheck(BST_UNCHECKED);
    EXPECT_EQ(dlg.manual.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dlg.automatic.GetCheck(), BST_UNCHECKED);
}

TEST_F(Controls, EnableWindowGreysAControlAndSaysWhetherItWasGreyed) {
    EXPECT_TRUE(dlg.manual.IsWindowEnabled());
    // The result tells the state before the call: FALSE here because the button was not greyed,
    // TRUE from the later call that enables it again.
    EXPECT_EQ(dlg.manual.EnableWindow(FALSE), FALSE);
    EXPECT_FALSE(dlg.manual.GetWidget()->isEnabled());
    user::Tick(dlg.manual.GetWidget());
    EXPECT_EQ(dlg.manual.GetCheck(), BST_UNCHECKED) << "a greyed button takes no click";
    EXPECT_EQ(dlg.manual.EnableWindow(TRUE), TRUE);
    EXPECT_TRUE(dlg.manual.IsWindowEnabled());
}

struct NumberCase {
    const char* text;
    std::optional<UINT> value;  // none: refused
};

// Controls is a plain fixture, so WithParamInterface adds the parameter without a second
// testing::Test base.
class NumberExchange : public Controls, public testing::WithParamInterface<NumberCase> {};

TEST_P(NumberExchange, TakesBlanksAroundAnUnsignedDecimalNumberAndRefusesTheRest) {
    MessageBoxRecorder boxes;
    // No case in the table reads as 4242, so finding it afterwards proves that a refused text left
    // the variable untouched.
    dlg.value = 4242;
    dlg.IntervalEdit()->setText(QString::fromUtf8(GetParam().text));
    const BOOL ok = dlg.UpdateData(TRUE);
    if (GetParam().value) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(dlg.value, *GetParam().value);
        EXPECT_TRUE(boxes.Boxes().empty());
        return;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(dlg.value, 4242u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Please enter a positive integer.");
    EXPECT_EQ(dlg.GetWidget()->focusWidget(), dlg.IntervalEdit());
    // The whole text is selected, so that typing replaces the refused entry.
    EXPECT_EQ(dlg.IntervalEdit()->selectedText(), dlg.IntervalEdit()->text());
}

// Unlike ParseProfileInt, the exchange does not wrap or stop early: 4294967296 is refused instead
// of becoming 0, and "12a" instead of becoming 12. Even "+1" is refused, as no sign is accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberExchange,
    testing::Values(NumberCase{"0", 0u}, NumberCase{" 30 ", 30u}, NumberCase{"\t 5\t", 5u},
                    NumberCase{"007", 7u}, NumberCase{"4294967295", 4294967295u},
                    NumberCase{"3000000000", 3000000000u}, NumberCase{"4294967296", std::nullopt},
                    NumberCase{"abc", std::nullopt}, NumberCase{"12a", std::nullopt},
                    NumberCase{"", std::nullopt}, NumberCase{"   ", std::nullopt},
                    NumberCase{"-1", std::nullopt}, NumberCase{"+1", std::nullopt},
                    NumberCase{"1 2", std::nullopt}, NumberCase{"0x10", std::nullopt}));

TEST_F(Controls, TheNumberGoesIntoTheBoxInDecimal) {
    // Above 2147483647, so formatting it as a signed int would show -1294967296.
    dlg.value = 3000000000u;
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(dlg.IntervalEdit()->text(), QString("3000000000"));
}

TEST_F(Controls, ARangeCheckRefusesWhatLiesOutsideWithItsBoundsNamed) {
    MessageBoxRecorder boxes;
    dlg.minValue = 10;
    dlg.maxValue = 20;
    // Both bounds belong to the range: 10 and 20 pass silently, while 9 and 21 bring one box each,
    // hence the two boxes counted below.
    for (const char* text : {"10", "20", "9", "21"}) {
        dlg.IntervalEdit()->setText(text);
        dlg.UpdateData(TRUE);
    }
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Please enter an integer between 10 and 20.");
    EXPECT_EQ(dlg.GetWidget()->focusWidget(), dlg.IntervalEdit());
    dlg.value = 99;
    EXPECT_TRUE(dlg.UpdateData(FALSE)) << "loading checks no range";
}

}  // namespace
