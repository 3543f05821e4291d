// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/text_static.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

namespace {

// Cutting the text at the line's end would drop its end without a sign, and wrapping it would
// hide everything after the first line; an error text or a host name then reads as another one.
class OneLineText final : public QLabel {
public:
    using QLabel::QLabel;

    bool IsCut() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        int flags = static_cast<int>(alignment());
        // A label that names a box shows its mnemonic as the style draws them.
        if (buddy() != nullptr) {
            QStyleOption option;
            option.initFrom(this);
            flags |= style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)
                         ? Qt::TextShowMnemonic
                         : Qt::TextHideMnemonic;
        }
        style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(),
                              ShownText(this), foregroundRole());
        // A line that takes the focus shows where it is.
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = style()->itemTextRect(fontMetrics(), contentsRect(), flags, isEnabled(),
                                               ShownText(this));
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }

    bool event(QEvent* e) override {
        if (e->type() != QEvent::ToolTip) {
            return QLabel::event(e);
        }
        // A tooltip of the label's own follows the whole text, or stands alone when none is cut.
        const QString own = toolTip();
        const QString tip = !IsCut() ? own : own.isEmpty() ? text() : text() + '\n' + own;
        if (!tip.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, this);
        } else {
            QToolTip::hideText();
            e->ignore();
        }
        return true;
    }
};

}  // namespace

QLabel* CreateTextStatic(QWidget* parent, bool oneLine) {
    QLabel* label = oneLine ? new OneLineText(parent) : new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(!oneLine);
    return label;
}

QString ShownText(const QLabel* label) {
    if (label->wordWrap()) {
        return label->text();
    }
    return label->fontMetrics().elidedText(label->text(), Qt::ElideRight,
                                           label->contentsRect().width());
}
