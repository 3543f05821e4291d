// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/dialog_builder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QValidator>
#include <QVariant>
#include <algorithm>

#include "system/accessible_tree.h"
#include "winapi/resource_text.h"
#include "winapi/text_static.h"

namespace {

constexpr char kIconProperty[] = "tethrinIcon";
constexpr char kSortedProperty[] = "tethrinSorted";
constexpr char kLimitProperty[] = "tethrinTextLimit";
constexpr int kIconSize = 32;

int MulDiv(int number, int numerator, int denominator) {
    return (number * numerator + denominator / 2) / denominator;
}

// A single-line box holds no line break, and no more than its limit: a line break typed or
// pasted is dropped, and of what is typed or pasted past the limit only what fits is kept.
class SingleLineValidator final : public QValidator {
public:
    explicit SingleLineValidator(QLineEdit* edit) : QValidator(edit) {}

    State validate(QString& input, int& pos) const override {
        for (qsizetype i = input.size() - 1; i >= 0; --i) {
            if (input[i] == QLatin1Char('\n') || input[i] == QLatin1Char('\r')) {
                input.remove(i, 1);
                if (i < pos) {
                    --pos;
                }
            }
        }
        // What was just put in ends at the cursor: its end is what goes.
        const int limit = parent()->property(kLimitProperty).toInt();
        if (const qsizetype excess = input.size() - limit; limit > 0 && excess > 0) {
            const qsizetype from = std::max<qsizetype>(0, pos - excess);
            input.remove(from, excess);
            pos = static_cast<int>(from);
        }
        return Acceptable;
    }
};

QLineEdit* SingleLineEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new SingleLineValidator(edit));
    return edit;
}

QComboBox* DropDownCombo(const DialogControl& control, QWidget* dialog) {
    auto* combo = new QComboBox(dialog);
    combo->setEditable(true);
    combo->setLineEdit(SingleLineEdit(combo));
    // The list takes only what the program adds, and typing completes nothing.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setProperty(kSortedProperty, (control.style & CBS_SORT) != 0);
    return combo;
}

Qt::WindowFlags WindowFlagsOf(const DialogTemplate& dialogTemplate) {
    if ((dialogTemplate.style & WS_CHILD) != 0) {
        return Qt::Widget;
    }
    // A window with a task bar button, or a dialog that goes with its owner.
    Qt::WindowFlags flags =
        (dialogTemplate.exStyle & WS_EX_APPWINDOW) != 0 ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint;
    if ((dialogTemplate.style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    }
    if ((dialogTemplate.style & WS_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    return flags;
}

// A group box's mnemonic takes the focus into the controls it frames, at the checked radio button
// if there is one: they are its siblings in the template, not its children.
class FramingGroupBox final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::Shortcut) {
            return QGroupBox::event(e);
        }
        QWidget* first = nullptr;
        for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
            if (w->parentWidget() != parentWidget() || !geometry().contains(w->geometry()) ||
                !w->isEnabled() || !w->isVisibleTo(parentWidget()) ||
                (w->focusPolicy() & Qt::ClickFocus) == 0) {
                continue;
            }
            if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->isChecked()) {
                first = w;
                break;
            }
            first = first != nullptr ? first : w;
        }
        if (first != nullptr) {
            first->setFocus(Qt::ShortcutFocusReason);
        }
        return true;
    }
};

QWidget* CreateControl(const DialogControl& control, const QRect& place, QWidget* dialog) {
    const QString text = QString::fromStdString(TranslateText(kDialogContext, control.text));
    switch (control.kind) {
        case DialogControlKind::GroupBox:
            return new FramingGroupBox(text, dialog);
        case DialogControlKind::LeftText: {
            const bool oneLine = place.height() < 2 * dialog->fontMetrics().lineSpacing();
            QLabel* label = CreateTextStatic(dialog, oneLine);
            label->setText(text);
            return label;
        }
        case DialogControlKind::RightText: {
            auto* label = new QLabel(dialog);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignRight | Qt::AlignTop);
            label->setText(text);
            return label;
        }
        case DialogControlKind::Icon:
            return new QLabel(dialog);
        case DialogControlKind::Edit:
            return SingleLineEdit(dialog);
        case DialogControlKind::DropDownCombo:
            return DropDownCombo(control, dialog);
        case DialogControlKind::AutoCheckBox:
            return new QCheckBox(text, dialog);
        case DialogControlKind::AutoRadioButton:
            // Auto-exclusive, so that assistive technology knows it for a radio button; its
            // group, below, decides which buttons exclude each other.
            return new QRadioButton(text, dialog);
        case DialogControlKind::PushButton:
        case DialogControlKind::DefPushButton: {
            auto* button = new QPushButton(text, dialog);
            button->setAutoDefault(false);
            button->setDefault(control.kind == DialogControlKind::DefPushButton);
            return button;
        }
    }
    return nullptr;
}

// A check box or radio button no shorter than the indicator the style draws, centred on the
// row the template gave it.
QRect FitIndicator(QWidget* button, QRect place) {
    const QStyle::PixelMetric metric = qobject_cast<QRadioButton*>(button) != nullptr
                                           ? QStyle::PM_ExclusiveIndicatorHeight
                                           : QStyle::PM_IndicatorHeight;
    const int indicator = button->style()->pixelMetric(metric, nullptr, button);
    if (place.height() < indicator) {
        const QPoint centre = place.center();
        place.setHeight(indicator);
        place.moveCenter(centre);
    }
    return place;
}

// The Tab key enters a group of radio buttons at its checked button (the first, while none is
// checked); the arrow keys move within the group.
void TabToCheckedRadio(QButtonGroup* group, Qt::FocusPolicy tabPolicy) {
    const auto update = [group, tabPolicy] {
        QAbstractButton* entry = group->checkedButton();
        if (entry == nullptr && !group->buttons().isEmpty()) {
            entry = group->buttons().first();
        }
        for (QAbstractButton* button : group->buttons()) {
            button->setFocusPolicy(button == entry ? tabPolicy : Qt::ClickFocus);
        }
    };
    QObject::connect(group, &QButtonGroup::buttonToggled, group, update);
    update();
}

// The label of a box: its text without the colon that ends it, as a screen reader reads it.
QString LabelName(const QLabel* label) {
    QString name = WithoutMnemonic(label->text());
    if (name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    return name;
}

// A text box or combo box is named by the text static before it in the template.
void NameByLabel(QWidget* box, QLabel* label) {
    label->setBuddy(box);
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        // What has the focus, and so what a reader announces, is the combo box's own text box.
        combo->lineEdit()->setAccessibleName(LabelName(label));
    } else {
        box->setAccessibleName(LabelName(label));
    }
}

}  // namespace

QRect DialogBaseUnits::ToPixels(int left, int top, int width, int height) const {
    return QRect(MulDiv(left, x, 4), MulDiv(top, y, 8), MulDiv(width, x, 4), MulDiv(height, y, 8));
}

QFont DialogFont(const DialogTemplate& dialogTemplate) {
    const QString family = QString::fromUtf8(dialogTemplate.fontName);
    QFont font = QFontDatabase::hasFamily(family)
                     ? QFont(family)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(dialogTemplate.fontPointSize);
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    // The original platform's average: the alphabet's width over 52, rounded. Its letters'
    // advances, as that platform measures text, with no kerning between them: also no shaping
    // of a text, which would bring the whole shaping engine into memory for this alone.
    const QFontMetrics metrics(font);
    int alphabet = 0;
    for (const QChar letter :
         QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) {
        alphabet += metrics.horizontalAdvance(letter);
    }
    return DialogBaseUnits{(alphabet / 26 + 1) / 2, metrics.height()};
}

std::vector<std::pair<int, QWidget*>> BuildDialog(const DialogTemplate& dialogTemplate,
                                                  QWidget* dialog) {
    const QFont font = DialogFont(dialogTemplate);
    const DialogBaseUnits units = BaseUnitsOf(font);
    dialog->setWindowFlags(WindowFlagsOf(dialogTemplate));
    dialog->setFont(font);
    dialog->setWindowTitle(
        QString::fromStdString(TranslateText(kDialogContext, dialogTemplate.caption)));
    dialog->setFixedSize(units.ToPixels(0, 0, dialogTemplate.cx, dialogTemplate.cy).size());

    std::vector<std::pair<int, QWidget*>> controls;
    QButtonGroup* radioGroup = nullptr;
    std::vector<std::pair<QButtonGroup*, Qt::FocusPolicy>> radioGroups;
    QLabel* label = nullptr;  // the text static that names the next box
    QWidget* box = nullptr;   // the box just before, for the text static after it
    for (const DialogControl& control : dialogTemplate.controls) {
        QRect place = units.ToPixels(control.x, control.y, control.cx, control.cy);
        QWidget* widget = CreateControl(control, place, dialog);
        if (control.kind == DialogControlKind::AutoCheckBox ||
            control.kind == DialogControlKind::AutoRadioButton) {
            place = FitIndicator(widget, place);
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // The template's height is the dropped list's; the box itself is one line high.
            const int boxHeight = combo->sizeHint().height();
            const int lineHeight = std::max(1, combo->fontMetrics().height());
            combo->setMaxVisibleItems(std::max(1, (place.height() - boxHeight) / lineHeight));
            place.setHeight(boxHeight);
        }
        widget->setGeometry(place);
        if (control.kind == DialogControlKind::Icon && control.iconId != 0) {
            SetStaticIcon(static_cast<QLabel*>(widget), LoadIcon(control.iconId));
        }
        if (widget->focusPolicy() != Qt::NoFocus && (control.style & WS_TABSTOP) == 0) {
            widget->setFocusPolicy(Qt::ClickFocus);
        }
        // A group of automatic radio buttons runs from one that starts a group up to the next
        // control that starts one.
        if ((control.style & WS_GROUP) != 0) {
            radioGroup = nullptr;
        }
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            if (radioGroup == nullptr) {
                radioGroup = new QButtonGroup(dialog);
                radioGroups.emplace_back(radioGroup, radio->focusPolicy());
            }
            radioGroup->addButton(radio);
        }
        if (control.kind == DialogControlKind::LeftText ||
            control.kind == DialogControlKind::RightText) {
            label = static_cast<QLabel*>(widget);
            // The words after a box (the unit of a count) take their mnemonic to it too; a box
            // after them takes it back below.
            if (box != nullptr) {
                label->setBuddy(box);
            }
            box = nullptr;
        } else if (control.kind == DialogControlKind::Edit ||
                   control.kind == DialogControlKind::DropDownCombo) {
            if (label != nullptr) {
                NameByLabel(widget, label);
            }
            if (control.accessibleName != nullptr) {
                widget->setAccessibleName(
                    QString::fromStdString(TranslateText(kDialogContext, control.accessibleName)));
            }
            label = nullptr;
            box = widget;
        } else {
            label = nullptr;
            box = nullptr;
        }
        if (control.id != IDC_STATIC) {
            controls.emplace_back(control.id, widget);
        }
    }
    for (const auto& [group, tabPolicy] : radioGroups) {
        TabToCheckedRadio(group, tabPolicy);
    }
    return controls;
}

bool SetTextLimit(QLineEdit* edit, int nMaxChars) {
    if (dynamic_cast<const SingleLineValidator*>(edit->validator()) == nullptr) {
        return false;
    }
    edit->setProperty(kLimitProperty, nMaxChars);
    return true;
}

bool IsSortedCombo(const QComboBox* combo) {
    return combo->property(kSortedProperty).toBool();
}

void SetStaticIcon(QLabel* label, HICON icon) {
    label->setProperty(kIconProperty, QVariant::fromValue(reinterpret_cast<quintptr>(icon)));
    // A reader hears what the picture tells, not "image".
    label->setAccessibleName(QString::fromUtf8(IconDescription(icon)));
    if (icon == nullptr) {
        label->clear();
        return;
    }
    label->setPixmap(icon->pixmap(kIconSize, kIconSize));
    label->resize(kIconSize, kIconSize);
}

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
