// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs from templates: the main window's template 102 built hidden with its thirteen controls
// bound by id, laid out in dialog units; CStatic; modeless and modal ends.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <QWidget>
#include <array>

#include "res/resource.h"
#include "tests/support/per_service.h"
#include "tests/support/process_events.h"
#include "tests/support/qt_messages.h"
#include "winapi/dialog.h"
#include "winapi/dialog_builder.h"
#include "winapi/post_message.h"
#include "winapi/text_static.h"

namespace {

// Both id lists run in service order, Echo, Discard, FTP, Telnet, SMTP, Time, and share their
// index with the dialog's lines and icons arrays. Index 2 is thus FTP in all four places;
// reordering one list alone would bind a service's picture beside another's text.
constexpr auto kLineIds = PerService<UINT>({IDC_ECHO_STATUS, IDC_DISCARD_STATUS, IDC_FTP_STATUS,
                                            IDC_TELNET_STATUS, IDC_SMTP_STATUS, IDC_TIME_STATUS});
constexpr auto kIconIds = PerService<UINT>(
    {IDC_ECHO_ICON, IDC_DISCARD_ICON, IDC_FTP_ICON, IDC_TELNET_ICON, IDC_SMTP_ICON, IDC_TIME_ICON});

// Binds all thirteen controls, as the main window does.
class StatusDialog : public CDialog {
public:
    // The base gets the template id here, which is what lets a derived modal dialog call DoModal
    // with no template argument; the modeless tests name the template again in Create.
    StatusDialog() : CDialog(IDD_KEEPALIVE_DIALOG) {}

    CStatic host;
    std::array<CStatic, kTagServiceCount> lines;
    std::array<CStatic, kTagServiceCount> icons;
    // The three counters record that a handler ran, and each override then calls the base, so a
    // test can check both the call and its effect on the window.
    int initCalls = 0;
    int okCalls = 0;
    int cancelCalls = 0;

protected:
    BOOL OnInitDialog() override {
        ++initCalls;
        return CDialog::OnInitDialog();
    }
    // Ties a template id to a member while the dialog is being created. After that GetDlgItem
    // answers with the member itself, which is why the tests below may cast its result to CStatic.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, static_cast<int>(IDC_HOST), host);
        // One index serves both arrays, so the loop binds twelve controls, six icons and six
        // lines; with the host that makes thirteen.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            DDX_Control(pDX, static_cast<int>(kIconIds[i]), icons[i]);
            DDX_Control(pDX, static_cast<int>(kLineIds[i]), lines[i]);
        }
    }
    void OnOK() override {
        ++okCalls;
        CDialog::OnOK();
    }
    void OnCancel() override {
        ++cancelCalls;
        CDialog::OnCancel();
    }
};

// Measures the font the template really gets on this machine, so expected rectangles are worked
// out in the same units as the built window and hold whichever desktop font stands in.
DialogBaseUnits UnitsOf102() {
    return BaseUnitsOf(DialogFont(*FindDialogTemplate(102)));
}

TEST(DialogTemplate102, IsTheStatusWindowAsDesigned) {
    const DialogTemplate* t = FindDialogTemplate(IDD_KEEPALIVE_DIALOG);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->caption, "Tethrin");
    EXPECT_EQ(t->cx, 232);
    EXPECT_EQ(t->cy, 190);
    // With the visible bit clear, creating the window must leave it hidden until ShowWindow; the
    // creation test below relies on this.
    EXPECT_EQ(t->style & WS_VISIBLE, 0u);
    // Masking with the same four bits asks that all of them be set and leaves other style bits
    // unchecked.
    EXPECT_EQ(t->style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME),
              WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    EXPECT_EQ(t->exStyle, WS_EX_APPWINDOW);
    EXPECT_STREQ(t->fontName, "MS Sans Serif");
    EXPECT_EQ(t->fontPointSize, 8);
    // Fourteen is the thirteen bound statics and the group box that frames them, which carries the
    // shared id IDC_STATIC and is bound to no member.
    ASSERT_EQ(t->controls.size(), 14u);
    EXPECT_EQ(t->controls[0].id, IDC_STATIC);
    EXPECT_EQ(t->controls[0].kind, DialogControlKind::GroupBox);
    EXPECT_STREQ(t->controls[0].text, "Connection Status");
    EXPECT_EQ(FindDialogTemplate(4242), nullptr);
}

TEST(DialogFont, FallsBackToTheDesktopFontAtTheTemplatesSize) {
    const QFont font = DialogFont(*FindDialogTemplate(IDD_KEEPALIVE_DIALOG));
    // A precondition rather than a result: on a machine that has the template's font there would
    // be no fallback to observe, so the test stops here.
    ASSERT_FALSE(QFontDatabase::hasFamily("MS Sans Serif"));
    EXPECT_EQ(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    EXPECT_EQ(font.pointSize(), 8);
    const DialogBaseUnits units = UnitsOf102();
    // The bounds are a range because the substitute family differs between desktops, and its
    // average width and height with it.
    EXPECT_GE(units.x, 4);  // an 8-point font: about 6 by 13 pixels
    EXPECT_LE(units.x, 9);
    EXPECT_GE(units.y, 10);
    EXPECT_LE(units.y, 18);
}

TEST(DialogBaseUnits, ConvertAsTheOriginalPlatformDid) {
    // Horizontal values are multiplied by x / 4 and vertical ones by y / 8, rounded to the nearest
    // pixel with halves going up. So 7 across is 7 * 6 / 4 = 10.5, giving 11, while 7 down is 7 *
    // 13 / 8 = 11.375, also 11; a height of 172 is 279.5, giving 280.
    const DialogBaseUnits units{6, 13};
    EXPECT_EQ(units.ToPixels(7, 7, 218, 172), QRect(11, 11, 327, 280));
    EXPECT_EQ(units.ToPixels(17, 42, 18, 20), QRect(26, 68, 27, 33));
}

TEST(CDialogCreate, BuildsTemplate102HiddenWithItsThirteenControlsBound) {
    StatusDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_KEEPALIVE_DIALOG));
    EXPECT_EQ(dlg.initCalls, 1) << "OnInitDialog runs during creation";
    EXPECT_TRUE(dlg.GetSafeHwnd());
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetWindowText(), "Tethrin");

    const DialogBaseUnits units = UnitsOf102();
    // The template's size is that of the widget itself, without a frame. At units of 6 by 13, 232
    // by 190 would come to 348 by 309 pixels.
    EXPECT_EQ(dlg.GetWidget()->size(), units.ToPixels(0, 0, 232, 190).size());
    const auto groups = dlg.GetWidget()->findChildren<QGroupBox*>();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0]->title(), QString("Connection Status"));
    EXPECT_EQ(groups[0]->geometry(), units.ToPixels(7, 7, 218, 172));
    // Counting the labels shows that nothing beyond the thirteen statics was built as one; the
    // group box is of another Qt class and is counted apart.
    EXPECT_EQ(dlg.GetWidget()->findChildren<QLabel*>().size(), 13);

    // Gathers the members as plain windows so that one loop can check them alike: a widget of
    // their own, directly under the dialog's widget and not inside the group box, and a handle
    // different from the dialog's.
    std::vector<CWnd*> bound{&dlg.host};
    for (std::size_t i = 0; i < dlg.lines.size(); ++i) {
        bound.push_back(&dlg.lines[i]);
        bound.push_back(&dlg.icons[i]);
    }
    for (CWnd* control : bound) {
        ASSERT_NE(control->GetWidget(), nullptr);
        EXPECT_EQ(control->GetWidget()->parentWidget(), dlg.GetWidget());
        EXPECT_TRUE(control->GetSafeHwnd());
        EXPECT_NE(control->GetSafeHwnd(), dlg.GetSafeHwnd());
    }
}

// A window of its own (a task-bar entry), with a caption and a close box but no minimise or
// maximise box, at its template's size for good.
TEST(CDialogCreate, MakesTemplate102AFixedTopLevelWindowWithACloseBoxOnly) {
    StatusDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_KEEPALIVE_DIALOG));
    QWidget* window = dlg.GetWidget();
    const Qt::WindowFlags flags = window->windowFlags();
    // The type has to be masked out and compared whole. Qt::Dialog and Qt::Tool contain the
    // Qt::Window bit too, so testing that bit alone would accept them.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << "else the desktop adds its own boxes";
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what stop the user from resizing the window; the next
    // check pins that size to the template's.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->minimumSize(), UnitsOf102().ToPixels(0, 0, 232, 190).size());
}

// One control as the template should yield it: the rectangle is in dialog units, and an iconId of
// 0 means that no picture is expected and the control keeps its template size.
struct ExpectedControl {
    UINT id;
    int x, y, cx, cy;
    const char* text;
    UINT iconId;
};

// Rows are looked up by id, so their order here does not matter. Just the echo row starts with a
// picture and a status text; the other services' statics start empty.
constexpr ExpectedControl kExpected[] = {
    {IDC_ECHO_ICON, 17, 42, 18, 20, "", IDI_STOPPED},
    {IDC_ECHO_STATUS, 44, 47, 171, 9, "Echo Service: Service not selected", 0},
    {IDC_HOST, 20, 24, 164, 9, "Host:", 0},
    {IDC_DISCARD_ICON, 17, 63, 18, 20, "", 0},
    {IDC_FTP_ICON, 17, 85, 18, 20, "", 0},
    {IDC_TELNET_ICON, 17, 107, 18, 20, "", 0},
    {IDC_SMTP_ICON, 17, 128, 18, 20, "", 0},
    {IDC_TIME_ICON, 17, 149, 18, 20, "", 0},
    {IDC_DISCARD_STATUS, 44, 68, 171, 9, "", 0},
    {IDC_FTP_STATUS, 45, 90, 168, 9, "", 0},
    {IDC_TELNET_STATUS, 44, 113, 168, 9, "", 0},
    {IDC_SMTP_STATUS, 44, 135, 168, 9, "", 0},
    {IDC_TIME_STATUS, 44, 155, 168, 9, "", 0},
};

TEST(CDialogCreate, PlacesEachControlOfTemplate102WithItsInitialContent) {
    StatusDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_KEEPALIVE_DIALOG));
    const DialogBaseUnits units = UnitsOf102();
    for (const ExpectedControl& e : kExpected) {
        CWnd* control = dlg.GetDlgItem(static_cast<int>(e.id));
        ASSERT_NE(control, nullptr) << e.id;
        // For an icon static just the position of this rectangle applies. At 6 by 13 the echo
        // icon's 18 by 20 units would be 27 by 33 pixels, yet the control is expected to be 32 by
        // 32.
        const QRect expected = units.ToPixels(e.x, e.y, e.cx, e.cy);
        const QRect actual = control->GetWidget()->geometry();
        EXPECT_EQ(control->GetWindowText(), e.text) << e.id;
        EXPECT_EQ(static_cast<CStatic*>(control)->GetIcon(),
                  e.iconId ? LoadIcon(e.iconId) : nullptr)
            << e.id;
        EXPECT_EQ(actual.topLeft(), expected.topLeft()) << e.id;
        // An icon static takes the size of its icon, as it did on the original platform.
        EXPECT_EQ(actual.size(), e.iconId ? QSize(32, 32) : expected.size()) << e.id;
    }
    // The host line on top, then one row per service, top to bottom in service order.
    int previousBottom = dlg.host.GetWidget()->geometry().bottom();
    for (std::size_t i = 0; i < dlg.lines.size(); ++i) {
        // QRect's bottom() is the last pixel row inside the rectangle, so this lets a line begin
        // on that row at the earliest: neighbours may share one row of pixels and no more.
        EXPECT_GT(dlg.lines[i].GetWidget()->y(), previousBottom - 1) << i;
        EXPECT_GT(dlg.lines[i].GetWidget()->x(), dlg.icons[i].GetWidget()->geometry().right());
        previousBottom = dlg.lines[i].GetWidget()->geometry().bottom();
    }
}

TEST(GetDlgItem, GivesTheBoundMemberOrAHandleOfItsOwn) {
    // Binds one control and leaves the others to GetDlgItem, so both kinds of answer can be seen
    // in the same dialog.
    class HostOnly : public CDialog {
    public:
        HostOnly() : CDialog(IDD_KEEPALIVE_DIALOG) {}
        CStatic host;

    protected:
        void DoDataExchange(CDataExchange* pDX) override {
            DDX_Control(pDX, static_cast<int>(IDC_HOST), host);
        }
    } dlg;
    ASSERT_TRUE(dlg.Create(IDD_KEEPALIVE_DIALOG));
    EXPECT_EQ(dlg.GetDlgItem(static_cast<int>(IDC_HOST)), &dlg.host);
    CWnd* echo = dlg.GetDlgItem(static_cast<int>(IDC_ECHO_STATUS));
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->GetWindowText(), "Echo Service: Service not selected");
    // Asking twice must give the same object, so a caller may keep the pointer of an unbound
    // control while the window lives.
    EXPECT_EQ(dlg.GetDlgItem(static_cast<int>(IDC_ECHO_STATUS)), echo);
    EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
    // The group box does have this id, but IDC_STATIC marks controls that are not to be addressed,
    // so the lookup finds nothing.
    EXPECT_EQ(dlg.GetDlgItem(IDC_STATIC), nullptr);
}

TEST(CStatic, SetIconReplacesThePictureWhereTheControlStands) {
    StatusDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_KEEPALIVE_DIALOG));
    // The Discard icon has no picture in the template, which is why the first SetIcon returns
    // null. Later calls return the icon they replace, and null takes the picture away without
    // moving the control.
    CStatic& icon = dlg.icons[1];
    auto* label = static_cast<QLabel*>(icon.GetWidget());
    const QPoint place = label->pos();
    EXPECT_EQ(icon.SetIcon(LoadIcon(IDI_CONNECTED)), nullptr);
    EXPECT_EQ(icon.GetIcon(), LoadIcon(IDI_CONNECTED));
    EXPECT_EQ(label->pixmap().toImage(), LoadIcon(IDI_CONNECTED)->pixmap(32, 32).toImage());
    EXPECT_EQ(icon.SetIcon(LoadIcon(IDI_NO_SERVICE)), LoadIcon(IDI_CONNECTED));
    EXPECT_EQ(label->pixmap().toImage(), LoadIcon(IDI_NO_SERVICE)->pixmap(32, 32).toImage());
    EXPECT_EQ(label->pos(), place);
    EXPECT_EQ(label->size(), QSize(32, 32));
    EXPECT_EQ(icon.SetIcon(nullptr), LoadIcon(IDI_NO_SERVICE));
    EXPECT_TRUE(label->pixmap().isNull());
    EXPECT_EQ(label->pos(), place);
}

TEST(CStatic, SetWindowTextRewritesTheLineAsPlainText) {
    StatusDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_KEEPALIVE_DIALOG));
    // The tags are there because a QLabel left to detect its format would take them for rich text
    // and draw bold words instead of the characters.
    dlg.lines[2].SetWindowText("FTP Service: <b>Connection refused</b>");
    EXPECT_EQ(dlg.lines[2].GetWindowText(), "FTP Service: <b>Connection refused</b>");
    EXPECT_EQ(static_cast<QLabel*>(dlg.lines[2].GetWidget())->textFormat(), Qt::PlainText);
}

// Counts the paint events that reach a window and its controls.
class PaintCounter final : public QObject {
public:
    // Covers the window and the children it has at this moment, at any depth; a control added
    // later would go uncounted. Build it after the dialog has been created.
    explicit PaintCounter(QWidget* window) {
        window->installEventFilter(this);
        for (QWidget* child : window->findChildren<QWidget*>()) {
            child->installEventFilter(this);
        }
    }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint ? 1 : 0;
        // False lets the event go on to its widget, so counting does not stop the painting.
        return false;
    }
};

// Every result sets its line's picture and text again, mostly to what they show already.
TEST(CStatic, SettingWhatAControlShowsAlreadyPaintsNothing) {
    // The setters capture nothing, so they convert to plain function pointers and take the dialog
    // as an argument; each case gets a fresh one.
    struct Case {
        const char* what;
        void (*set)(StatusDialog&);
        bool paints;
    };
    const Case cases[] = {
        {"the same icon", [](StatusDialog& d) { d.icons[0].SetIcon(d.icons[0].GetIcon()); }, false},
        {"the same text",
         [](StatusDialog& d) { d.lines[0].SetWindowText(d.lines[0].GetWindowText()); }, false},
        {"another icon", [](StatusDialog& d) { d.icons[0].SetIcon(LoadIcon(IDI_CONNECTED)); },
         true},
        {"another text",
         [](StatusDialog& d) { d.lines[0].SetWindowText("Echo Service: Connected"); }, true},
    };
    for (const Case& c : cases) {
        StatusDialog dlg;
        ASSERT_TRUE(dlg.Create(IDD_KEEPALIVE_DIALOG));
        PaintCounter counter(dlg.GetWidget());
        dlg.ShowWindow(SW_SHOWNORMAL);
        // The first paint must have happened before the count is reset. The two calls after it
        // drain repaints still queued from showing the window, which would otherwise be charged to
        // the setter.
        ASSERT_TRUE(ProcessEventsUntil([&] { return counter.paints > 0; })) << c.what;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        counter.paints = 0;
        c.set(dlg);
        // A widget's update is only queued, so the events are delivered before counting; without
        // this the two cases that must paint would read 0.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints > 0, c.paints) << c.what;
    }
}

// Sends the label the event a resting pointer gives it; answers whether a tip is up.
bool TipShown(QLabel* label) {
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(label, &help);
    return QToolTip::isVisible();
}

TEST(TextStatic, AOneLineStaticEndsATextTooLongInAnEllipsisAndTipsItWhole) {
    StatusDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_KEEPALIVE_DIALOG));
    dlg.ShowWindow(SW_SHOWNORMAL);
    CStatic& line = dlg.lines[5];
    auto* label = static_cast<QLabel*>(line.GetWidget());

    // A text that fits is the control case: it is drawn unchanged and gives no tip, since the tip
    // would repeat what is visible.
    line.SetWindowText("Time Server Service: Connected");
    EXPECT_EQ(ShownText(label), QString("Time Server Service: Connected"));
    EXPECT_FALSE(TipShown(label));

    const CString text = "Time Server Service: Non-authoritive: host not found or server failure";
    line.SetWindowText(text);
    // Shortening affects the drawing alone; the window text stays whole, and the tip is checked
    // against it below.
    EXPECT_EQ(line.GetWindowText(), text);
    const QString shown = ShownText(label);
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // chopped(1) drops the ellipsis, leaving what must be the beginning of the full text.
    EXPECT_TRUE(QString::fromStdString(text).startsWith(shown.chopped(1)));
    // "Time Server Service:" has 20 characters and the ellipsis adds one, so more than 20 means
    // the service's name is readable in full.
    EXPECT_GT(shown.size(), 20) << "the line's prefix at least is shown";
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width());
    {
        ExpectedQtWarning raise("does not support raise()");  // the tip's, offscreen
        EXPECT_TRUE(TipShown(label));
    }
    EXPECT_EQ(QToolTip::text(), QString::fromStdString(text));
    // Takes the shared tip down so that it does not outlive this test.
    QToolTip::hideText();
}

TEST(TextStatic, ATallerStaticWrapsItsText) {
    static constexpr DialogControl controls[] = {
        {1001, DialogControlKind::LeftText, "", 0, 10, 10, 60, 30},
        {1002, DialogControlKind::LeftText, "", 0, 10, 45, 60, 9},
    };
    constexpr DialogTemplate tall{9002, "Tall",  WS_POPUP | WS_CAPTION, 0, 80, 60, "MS Sans Serif",
                                  8,    controls};
    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(tall));
    // The first static is 30 units high and wraps; the second has the 9 units of a status line,
    // room for one row of text, and does not.
    EXPECT_TRUE(static_cast<QLabel*>(dlg.GetDlgItem(1001)->GetWidget())->wordWrap());
    EXPECT_FALSE(static_cast<QLabel*>(dlg.GetDlgItem(1002)->GetWidget())->wordWrap());
    dlg.GetDlgItem(1001)->SetWindowText("words enough to take more than one line here");
    EXPECT_EQ(ShownText(static_cast<QLabel*>(dlg.GetDlgItem(1001)->GetWidget())),
              QString("words enough to take more than one line here"));
}

// At the font in use every line the window writes for a working or an unselected service, and
// the common failures, stand whole on their line.
TEST(TextStatic, TheStatusLinesFitTheirPlaces) {
    StatusDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_KEEPALIVE_DIALOG));
    const char* const prefixes[] = {
        "Echo Service: ",   "Discard Service: ", "FTP Service: ",
        "Telnet Service: ", "SMTP Service: ",    "Time Server Service: "};
    const char* const endings[] = {"Connected", "Service not selected", "Connection refused",
                                   "Connection timed out", "Host unreachable"};
    // Thirty texts in all, and the prefixes must stand in the order of the lines array. The
    // longest, such as the time server's with "Connection timed out", have 41 characters.
    // ShownText differs from the text as soon as it has been shortened.
    for (std::size_t i = 0; i < dlg.lines.size(); ++i) {
        auto* label = static_cast<QLabel*>(dlg.lines[i].GetWidget());
        for (const char* ending : endings) {
            const QString text = QString(prefixes[i]) + ending;
            dlg.lines[i].SetWindowText(text.toStdString());
            EXPECT_EQ(ShownText(label), text);
        }
    }
    auto* host = static_cast<QLabel*>(dlg.host.GetWidget());
    dlg.host.SetWindowText("Host: dialup-gateway.example.net");
    EXPECT_EQ(ShownText(host), QString("Host: dialup-gateway.example.net"));
}

TEST(CDialogDestroyWindow, ReleasesTheBoundControls) {
    StatusDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_KEEPALIVE_DIALOG));
    // The handles are copied first because the members give them up on destruction. Posting to the
    // old values must then fail instead of reaching something else.
    const HWND window = dlg.GetSafeHwnd();
    const HWND hostWindow = dlg.host.GetSafeHwnd();
    ASSERT_TRUE(dlg.DestroyWindow());
    EXPECT_FALSE(dlg.GetSafeHwnd());
    EXPECT_FALSE(dlg.host.GetSafeHwnd());
    EXPECT_EQ(dlg.host.GetWidget(), nullptr);
    EXPECT_FALSE(PostMessage(window, WM_COMMAND, IDOK, 0));
    EXPECT_FALSE(PostMessage(hostWindow, WM_COMMAND, IDOK, 0));
    EXPECT_EQ(dlg.GetDlgItem(static_cast<int>(IDC_HOST)), nullptr);
}

enum class Gesture { Enter, Escape, CloseBox };

// How often OnOK and OnCancel are expected to run for one gesture.
struct GestureCase {
    Gesture gesture;
    int ok;
    int cancel;
};

class ModelessEnd : public testing::TestWithParam<GestureCase> {};

// Enter, Escape and the close box only hide the modeless window; it and its state stay.
TEST_P(ModelessEnd, OnlyHidesTheWindow) {
    StatusDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_KEEPALIVE_DIALOG));
    dlg.ShowWindow(SW_SHOWNORMAL);
    ASSERT_TRUE(dlg.IsWindowVisible());
    QWidget* widget = dlg.GetWidget();
    // Enter arrives at OnOK because this template has no button to press; Escape and the close box
    // both arrive at OnCancel.
    switch (GetParam().gesture) {
        case Gesture::Enter: {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &press);
            break;
        }
        case Gesture::Escape: {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &press);
            break;
        }
        case Gesture::CloseBox:
            widget->close();
            break;
    }
    // The hiding is waited for, as a gesture need not take effect before the call that sends it
    // returns.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !dlg.IsWindowVisible(); }));
    EXPECT_EQ(dlg.okCalls, GetParam().ok);
    EXPECT_EQ(dlg.cancelCalls, GetParam().cancel);
    // The same widget pointer shows that the window was kept and not built anew.
    EXPECT_EQ(dlg.GetWidget(), widget);
    EXPECT_TRUE(dlg.GetSafeHwnd());
    EXPECT_TRUE(dlg.host.GetSafeHwnd());
    EXPECT_EQ(dlg.host.GetWindowText(), "Host:");
}

INSTANTIATE_TEST_SUITE_P(Gestures, ModelessEnd,
                         testing::Values(GestureCase{Gesture::Enter, 1, 0},
                                         GestureCase{Gesture::Escape, 0, 1},
                                         GestureCase{Gesture::CloseBox, 0, 1}));

// Lies in the range set aside for an application's own messages, so it cannot be mistaken for
// WM_COMMAND.
constexpr UINT WM_END_WITH = WM_APP + 0x200;

// Posts itself a message from OnInitDialog, so it ends from inside its modal loop.
class ModalDialog : public StatusDialog {
public:
    // The pair chooses how the dialog ends: WM_END_WITH with 7 makes EndDialog(7), while
    // WM_COMMAND with IDOK goes through OnOK as a pressed button would.
    ModalDialog(UINT message, WPARAM wParam) : m_message(message), m_wParam(wParam) {}
    // Set before DoModal to end the dialog during its initialisation; the message given to the
    // constructor is then not posted.
    bool endInInit = false;

protected:
    BOOL OnInitDialog() override {
        // The base comes first, so the controls are bound before the dialog posts to itself or
        // ends.
        const BOOL result = StatusDialog::OnInitDialog();
        if (endInInit) {
            EndDialog(5);
        } else {
            PostMessage(GetSafeHwnd(), m_message, m_wParam, 0);
        }
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_END_WITH) {
            // The template is a hidden one, so being visible here shows that the modal loop put
            // the window up before handling the posted message.
            EXPECT_TRUE(IsWindowVisible());
            EndDialog(static_cast<int>(wParam));
            return 0;
        }
        return StatusDialog::WindowProc(message, wParam, lParam);
    }

private:
    UINT m_message;
    WPARAM m_wParam;
};

TEST(CDialogDoModal, ReturnsWhatEndDialogGaveAndDestroysTheWindow) {
    ModalDialog dlg(WM_END_WITH, 7);
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_FALSE(dlg.GetSafeHwnd());
    EXPECT_FALSE(dlg.host.GetSafeHwnd());
}

TEST(CDialogDoModal, OkAndCancelEndIt) {
    ModalDialog ok(WM_COMMAND, IDOK);
    EXPECT_EQ(ok.DoModal(), IDOK);
    EXPECT_EQ(ok.okCalls, 1);
    ModalDialog cancel(WM_COMMAND, IDCANCEL);
    EXPECT_EQ(cancel.DoModal(), IDCANCEL);
    EXPECT_EQ(cancel.cancelCalls, 1);
}

TEST(CDialogDoModal, EndedInOnInitDialogNeverWaits) {
    // The unused message carries 0 and EndDialog is given 5, so a result of 5 can only come from
    // the call in OnInitDialog.
    ModalDialog dlg(WM_END_WITH, 0);
    dlg.endInInit = true;
    EXPECT_EQ(dlg.DoModal(), 5);
    EXPECT_FALSE(dlg.GetSafeHwnd());
}

TEST(CDialogDoModal, WithoutATemplateFails) {
    CDialog dlg(4242);
    // No template has this id. DoModal reports that with -1, which stays distinct from IDOK and
    // IDCANCEL, and Create with false.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.Create(4242));
}

// A template of the test's own: visible from the start, with two buttons.
constexpr DialogControl kButtonControls[] = {
    {1001, DialogControlKind::PushButton, "Apply", 0, 10, 10, 50, 14},
    {1002, DialogControlKind::DefPushButton, "Go", 0, 70, 10, 50, 14},
};
constexpr DialogTemplate kButtonTemplate{9001,
                                         "Buttons",
                                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                         0,
                                         130,
                                         40,
                                         "MS Sans Serif",
                                         8,
                                         kButtonControls};

class ButtonDialog : public CDialog {
public:
    std::vector<WPARAM> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) {
            // Records the whole wParam before the base acts on it; for a button click that is just
            // the control's id, as the checks below show.
            commands.push_back(wParam);
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

TEST(CDialogCreateIndirect, AVisibleTemplateShowsAndButtonsSendTheirIds) {
    ButtonDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(kButtonTemplate));
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_FALSE(dlg.CreateIndirect(kButtonTemplate)) << "the window exists already";
    auto* apply = static_cast<QPushButton*>(dlg.GetDlgItem(1001)->GetWidget());
    apply->click();
    // The click's command is posted, so it reaches WindowProc once events are processed.
    ASSERT_TRUE(ProcessEventsUntil([&] { return dlg.commands.size() == 1; }));
    EXPECT_EQ(dlg.commands[0], 1001u);

    // Enter presses the default button rather than OK.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes to the dialog and not to a button, so the dialog must find its default button,
    // 1002. Had it sent IDOK instead, OnOK would have hidden the window, which the last check
    // rules out.
    QCoreApplication::sendEvent(dlg.GetWidget(), &press);
    ASSERT_TRUE(ProcessEventsUntil([&] { return dlg.commands.size() == 2; }));
    EXPECT_EQ(dlg.commands[1], 1002u);
    EXPECT_TRUE(dlg.IsWindowVisible());
}

TEST(DDX_Control, AnIdTheDialogLacksFailsTheExchange) {
    class Missing : public CDialog {
    public:
        CStatic control;

    protected:
        void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 4242, control); }
    } dlg;
    // Must stand before Create, whose own exchange already asks for the absent id. Creation
    // succeeds all the same; the failure shows in UpdateData's answer, and the member stays
    // without a window.
    ExpectedQtWarning warning("no free control 4242");
    ASSERT_TRUE(dlg.Create(IDD_KEEPALIVE_DIALOG));
    EXPECT_FALSE(dlg.UpdateData(FALSE));
    EXPECT_FALSE(dlg.control.GetSafeHwnd());
}

}  // namespace
