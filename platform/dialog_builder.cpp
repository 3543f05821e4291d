/*
 * Turns a dialog template into Qt widgets. BuildDialog takes the template's font, derives the base
 * units from it and scales the dialog and its controls to pixels with them, so the font decides
 * the size of everything. It returns the controls that have an id of their own, paired with their
 * widgets. Icons are kept on their labels as a property, so that the handle can be read back
 * later.
 */
#include "platform/dialog_builder.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

#include "platform/text_static.h"

namespace {

constexpr char kIconProperty[] = "tethrinIcon";
constexpr int kIconSize = 32;

int MulDiv(int number, int numerator, int denominator) {
    // Half the denominator is added to round to the nearest: 7 * 6 / 4 is 10.5, and (42 + 2) / 4
    // gives 11. This holds for numbers that are not negative.
    return (number * numerator + denominator / 2) / denominator;
}

Qt::WindowFlags WindowFlagsOf(const DialogTemplate& dialogTemplate) {
    // A window with a task bar button, or a dialog that goes with its owner.
    Qt::WindowFlags flags =
        (dialogTemplate.exStyle & WS_EX_APPWINDOW) != 0 ? Qt::Window : Qt::Dialog;
    // Turns off the default title bar hints, so only the parts added below are asked for.
    flags |= Qt::CustomizeWindowHint;
    // WS_CAPTION is made of more than one bit, one of them shared with WS_BORDER, so the whole
    // mask is compared; a border alone must not bring a title.
    if ((dialogTemplate.style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    }
    if ((dialogTemplate.style & WS_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    return flags;
}

QWidget* CreateControl(const DialogControl& control, const QRect& place, QWidget* dialog) {
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
        case DialogControlKind::GroupBox:
            return new QGroupBox(text, dialog);
        case DialogControlKind::LeftText: {
            // Text with room for less than two lines is a single line: at a line spacing of 15, a
            // height of 29 is one line and 30 is not. The dialog's font must be set by now.
            const bool oneLine = place.height() < 2 * dialog->fontMetrics().lineSpacing();
            QLabel* label = CreateTextStatic(dialog, oneLine);
            label->setText(text);
            return label;
        }
        case DialogControlKind::Icon:
            return new QLabel(dialog);
        case DialogControlKind::PushButton:
        case DialogControlKind::DefPushButton: {
            auto* button = new QPushButton(text, dialog);
            // Buttons in a QDialog are auto-default, and would take over as the default on gaining
            // focus. With this off, Enter keeps to the button the template names.
            button->setAutoDefault(false);
            button->setDefault(control.kind == DialogControlKind::DefPushButton);
            return button;
        }
    }
    return nullptr;
}

}  // namespace

QRect DialogBaseUnits::ToPixels(int left, int top, int width, int height) const {
    // A horizontal unit is a quarter of x, a vertical one an eighth of y. With x = 7 and y = 16, a
    // size of 50 by 14 becomes 88 by 28 pixels.
    return QRect(MulDiv(left, x, 4), MulDiv(top, y, 8), MulDiv(width, x, 4), MulDiv(height, y, 8));
}

QFont DialogFont(const DialogTemplate& dialogTemplate) {
    const QString family = QString::fromUtf8(dialogTemplate.fontName);
    // Without the template's family the system's general font is used, at the template's point
    // size all the same.
    QFont font = QFontDatabase::hasFamily(family)
                     ? QFont(family)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(dialogTemplate.fontPointSize);
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    // The original platform's average: the alphabet's width over 52, rounded.
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 and then halving with 1 added rounds the division by 52: a width of 364 gives
    // 7, and 390, which is 7.5 a letter, gives 8.
    return DialogBaseUnits{(alphabet / 26 + 1) / 2, metrics.height()};
}

std::vector<std::pair<int, QWidget*>> BuildDialog(const DialogTemplate& dialogTemplate,
                                                  QWidget* dialog) {
    const QFont font = DialogFont(dialogTemplate);
    const DialogBaseUnits units = BaseUnitsOf(font);
    dialog->setWindowFlags(WindowFlagsOf(dialogTemplate));
    // Set before any control exists, because CreateControl measures lines with the dialog's font.
    dialog->setFont(font);
    dialog->setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    dialog->setFixedSize(units.ToPixels(0, 0, dialogTemplate.cx, dialogTemplate.cy).size());

    std::vector<std::pair<int, QWidget*>> controls;
    for (const DialogControl& control : dialogTemplate.controls) {
        const QRect place = units.ToPixels(control.x, control.y, control.cx, control.cy);
        QWidget* widget = CreateControl(control, place, dialog);
        widget->setGeometry(place);
        // Comes after setGeometry, since SetStaticIcon resizes the label to the icon's size and
        // the template's size would otherwise win.
        if (control.kind == DialogControlKind::Icon && control.iconId != 0) {
            SetStaticIcon(static_cast<QLabel*>(widget), LoadIcon(control.iconId));
        }
        // Static controls share this id, so they could not be told apart by it. They are still
        // created and belong to the dialog.
        if (control.id != IDC_STATIC) {
            controls.emplace_back(control.id, widget);
        }
    }
    return controls;
}

void SetStaticIcon(QLabel* label, HICON icon) {
    // Only the address is stored, so the icon must outlive its use through StaticIconOf. It is
    // stored before the null test, so clearing the label also clears the handle.
    label->setProperty(kIconProperty, QVariant::fromValue(reinterpret_cast<quintptr>(icon)));
    if (icon == nullptr) {
        label->clear();
        return;
    }
    label->setPixmap(icon->pixmap(kIconSize, kIconSize));
    label->resize(kIconSize, kIconSize);
}

// A label that was never given an icon has no such property; its value reads as 0 and the result
// is null.
HICON StaticIconOf(const QLabel* label) {
    return reinterpret_cast<HICON>(label->property(kIconProperty).value<quintptr>());
}

const DialogTemplate* FindDialogTemplate(UINT id) {
    for (const DialogTemplate& dialogTemplate : ApplicationDialogTable()) {
        if (dialogTemplate.id == id) {
            return &dialogTemplate;
        }
    }
    return nullptr;
}
