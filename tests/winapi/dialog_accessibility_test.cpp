// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs as assistive technology and the keyboard meet them: boxes named by their labels, radio
// buttons that are radio buttons, the Tab key entering a group at its checked button, Alt and a
// marked letter reaching its control, icons named by what they tell, and check boxes drawn whole
// however short the template made them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "res/resource.h"
#include "tests/support/process_events.h"
#include "winapi/dialog_builder.h"
#include "winapi/dialog_template.h"
#include "winapi/icon.h"

namespace {

// A page of the Options sheet built on its own, shown and active so that focus moves in it.
class BuiltPage {
public:
    // An unknown id records a test failure and leaves the page without a template or controls, and
    // the page is then not shown either. Template() therefore needs an id that was found.
    explicit BuiltPage(UINT templateId) : m_page(std::make_unique<QWidget>()) {
        const DialogTemplate* pageTemplate = FindDialogTemplate(templateId);
        if (pageTemplate == nullptr) {
            ADD_FAILURE() << "no template " << templateId;
            return;
        }
        m_template = pageTemplate;
        m_controls = BuildDialog(*pageTemplate, m_page.get());
        m_page->show();
        QApplication::setActiveWindow(m_page.get());
        // Qt gives keyboard focus to widgets of the active window, so the hasFocus() checks in the
        // tests depend on this wait.
        ProcessEventsUntil([this] { return m_page->isActiveWindow(); });
    }

    // Searches the pairs in order and returns the first match. A missing id records a failure and
    // gives null, which qobject_cast passes through, so callers can cast first and assert
    // afterwards.
    QWidget* Control(int id) const {
        for (const auto& [controlId, widget] : m_controls) {
            if (controlId == id) {
                return widget;
            }
        }
        ADD_FAILURE() << "no control " << id;
        return nullptr;
    }
    const DialogTemplate& Template() const { return *m_template; }
    QWidget* Page() const { return m_page.get(); }

private:
    std::unique_ptr<QWidget> m_page;
    const DialogTemplate* m_template = nullptr;
    // Borrowed pointers: nothing in this class deletes them, and they are used while the page is
    // still alive.
    std::vector<std::pair<int, QWidget*>> m_controls;
};

// Asks the accessibility interface rather than the widget's own accessibleName property, so that a
// name worked out from a label counts too. The widget must not be null.
QString AccessibleName(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

TEST(DialogAccessibility, EachBoxIsNamedByTheLabelBeforeIt) {
    const BuiltPage page(IDD_PROPERTIES);
    auto* interval = qobject_cast<QLineEdit*>(page.Control(IDC_INTERVAL));
    auto* host = qobject_cast<QComboBox*>(page.Control(IDC_HOST_COMBO));
    ASSERT_NE(interval, nullptr);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(AccessibleName(interval), QString("Interval (s)"));
    // The edit field inside the combo box is asked, since that is where the user types. Its name
    // drops the colon that the label itself keeps, as the last check here shows.
    EXPECT_EQ(AccessibleName(host->lineEdit()), QString("Host"));

    // The filter keeps relations of the label kind. The size is asserted before the first entry is
    // read, so an unlabelled box fails here instead of being indexed.
    const auto labels = QAccessible::queryAccessibleInterface(host)->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), QString("Host:"));
}

// The count between "after" and "failed checks" is named for what it counts, not by either half.
TEST(DialogAccessibility, TheCountBoxIsNamedForWhatItCounts) {
    const BuiltPage page(IDD_NOTIFICATIONS);
    EXPECT_EQ(AccessibleName(page.Control(IDC_FAILED_CHECKS)), QString("Failed checks"));
}

// Alt and the letter a label, group box or button marks reach its control: a label its box (the
// words after a count too), a group box the controls it frames, at the checked radio button.
TEST(DialogAccessibility, AltAndTheMarkedLetterReachTheControl) {
    const struct {
        UINT page;
        Qt::Key key;
        int focused;
    } cases[] = {
        {IDD_PROPERTIES, Qt::Key_I, IDC_INTERVAL},
        {IDD_PROPERTIES, Qt::Key_C, IDC_AUTOMATIC},
        {IDD_PROPERTIES, Qt::Key_M, IDC_MANUAL},
        {IDD_ADVANCED, Qt::Key_G, IDC_CHK_ECHO},
        {IDD_ADVANCED, Qt::Key_I, IDC_CHK_TIME_SERVER},
        {IDD_NOTIFICATIONS, Qt::Key_F, IDC_FAILED_CHECKS},
        {IDD_NOTIFICATIONS, Qt::Key_K, IDC_FAILED_CHECKS},
    };
    for (const auto& c : cases) {
        const BuiltPage page(c.page);
        if (c.page == IDD_PROPERTIES) {
            qobject_cast<QRadioButton*>(page.Control(IDC_AUTOMATIC))->setChecked(true);
        }
        QTest::keyClick(page.Page(), c.key, Qt::AltModifier);
        QWidget* focused = page.Control(c.focused);
        EXPECT_TRUE(ProcessEventsUntil([focused] { return focused->hasFocus(); }))
            << c.page << " Alt+" << QKeySequence(c.key).toString().toStdString();
    }
}

TEST(DialogAccessibility, RadioButtonsAreRadioButtonsAndTabEntersTheirGroupAtTheCheckedOne) {
    const BuiltPage page(IDD_PROPERTIES);
    auto* manual = qobject_cast<QRadioButton*>(page.Control(IDC_MANUAL));
    auto* automatic = qobject_cast<QRadioButton*>(page.Control(IDC_AUTOMATIC));
    ASSERT_NE(manual, nullptr);
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(manual)->role(), QAccessible::RadioButton);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(automatic)->role(), QAccessible::RadioButton);

    // Trying both buttons shows that Tab follows the checked state and not a fixed position. The
    // order matters: the last pass leaves manual checked and focused, which is where the arrow-key
    // steps below begin.
    for (QRadioButton* checked : {automatic, manual}) {
        checked->setChecked(true);
        QWidget* interval = page.Control(IDC_INTERVAL);
        // Each pass starts again from the box before the group, as the previous pass left the
        // focus on a radio button.
        interval->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(ProcessEventsUntil([interval] { return interval->hasFocus(); }));
        QTest::keyClick(interval, Qt::Key_Tab);
        EXPECT_TRUE(checked->hasFocus()) << checked->text().toStdString();
    }

    // Within the group the arrow keys move, and the button moved to is the checked one.
    QTest::keyClick(manual, Qt::Key_Down);
    EXPECT_TRUE(automatic->hasFocus());
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_FALSE(manual->isChecked());
    QTest::keyClick(automatic, Qt::Key_Up);
    EXPECT_TRUE(manual->hasFocus());
    EXPECT_TRUE(manual->isChecked());
}

TEST(DialogAccessibility, ACheckBoxOrRadioButtonIsNeverShorterThanItsIndicator) {
    for (const UINT id : {IDD_PROPERTIES, IDD_ADVANCED, IDD_NOTIFICATIONS}) {
        const BuiltPage page(id);
        const DialogBaseUnits units = BaseUnitsOf(DialogFont(page.Template()));
        for (const DialogControl& control : page.Template().controls) {
            const bool radio = control.kind == DialogControlKind::AutoRadioButton;
            if (!radio && control.kind != DialogControlKind::AutoCheckBox) {
                continue;
            }
            QWidget* button = page.Control(control.id);
            const int indicator = button->style()->pixelMetric(
                radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, nullptr,
                button);
            const QRect row = units.ToPixels(control.x, control.y, control.cx, control.cy);
            EXPECT_GE(button->height(), indicator) << control.text;
            EXPECT_GE(button->height(), row.height()) << control.text;
            EXPECT_LE(std::abs(button->geometry().center().y() - row.center().y()), 1)
                << control.text;
        }
    }
}

// The bounds of the pixels painted into an image that was transparent.
QRect PaintedBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// The same colour but for the blending of an edge that a widget's own paint does on its
// background: far nearer than a background is to an indicator's frame.
bool Near(QRgb one, QRgb other) {
    return std::abs(qRed(one) - qRed(other)) <= 12 && std::abs(qGreen(one) - qGreen(other)) <= 12 &&
           std::abs(qBlue(one) - qBlue(other)) <= 12;
}

// The Advanced page as it is drawn: each check box's indicator lies inside the box, and the page's
// picture shows every pixel of it, not cut off by the box's edge nor covered by a neighbour.
TEST(DialogAccessibility, TheAdvancedPagesPictureShowsEveryCheckBoxsIndicatorWhole) {
    const BuiltPage page(IDD_ADVANCED);
    const QImage picture = page.Page()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const auto boxes = page.Page()->findChildren<QCheckBox*>();
    ASSERT_GE(boxes.size(), 7);
    for (QCheckBox* box : boxes) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        option.state |= box->isChecked() ? QStyle::State_On : QStyle::State_Off;
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        EXPECT_TRUE(box->rect().contains(indicator)) << box->text().toStdString();

        // The indicator alone, drawn with room all round it, where the box's rect is `inner`.
        const int margin = indicator.height();
        const QRect inner = box->rect().translated(margin, margin);
        QImage alone(box->width() + 2 * margin, box->height() + 2 * margin, QImage::Format_ARGB32);
        alone.fill(Qt::transparent);
        {
            QPainter painter(&alone);
            option.rect = indicator.translated(margin, margin);
            box->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, box);
        }
        const QRect drawn = PaintedBounds(alone);
        ASSERT_FALSE(drawn.isEmpty()) << box->text().toStdString();
        EXPECT_TRUE(inner.contains(drawn)) << box->text().toStdString();

        int shown = 0;
        int missing = 0;
        for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
            for (int x = drawn.left(); x <= drawn.right(); ++x) {
                if (qAlpha(alone.pixel(x, y)) != 255) {
                    continue;
                }
                const QPoint onPage = box->geometry().topLeft() + QPoint(x, y) - inner.topLeft();
                const bool same = picture.rect().contains(onPage) &&
                                  Near(picture.pixel(onPage), alone.pixel(x, y));
                ++(same ? shown : missing);
            }
        }
        EXPECT_GT(shown, 0) << box->text().toStdString();
        EXPECT_EQ(missing, 0) << box->text().toStdString();
    }
}

// The status window's icons tell a reader the state their lines are in; the About box's icon
// what it shows.
TEST(DialogAccessibility, AnIconStaticIsNamedByWhatItsPictureTells) {
    const BuiltPage status(IDD_KEEPALIVE_DIALOG);
    auto* icon = qobject_cast<QLabel*>(status.Control(IDC_ECHO_ICON));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(AccessibleName(icon), QString("Not selected")) << "the template's picture";
    const struct {
        UINT id;
        const char* name;
    } looks[] = {
        {IDI_CONNECTED, "Connected"}, {IDI_NO_SERVICE, "Failed"}, {IDI_STOPPED, "Not selected"}};
    for (const auto& look : looks) {
        SetStaticIcon(icon, LoadIcon(look.id));
        EXPECT_EQ(AccessibleName(icon), QString(look.name));
    }
    // Removing the picture must also remove the name, or a reader would go on announcing the last
    // state.
    SetStaticIcon(icon, nullptr);
    EXPECT_EQ(AccessibleName(icon), QString());

    const BuiltPage about(IDD_ABOUTBOX);
    const auto labels = about.Page()->findChildren<QLabel*>();
    // The icon is looked for among all the labels by having a picture and the right name; the
    // pixmap test passes over labels that hold text.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return !label->pixmap().isNull() && AccessibleName(label) == QString("Tethrin");
    }));
}

}  // namespace
