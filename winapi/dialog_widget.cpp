// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/dialog_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>

#include "winapi/post_message.h"
#include "winapi/wnd.h"

// Turns the ways of finishing this window into WM_COMMAND messages posted to the owner, and leaves
// ending the window to the owner's handler. The overrides of QDialog's accept, reject and
// closeEvent go through PostCommand, as do Escape and an Enter that finds no visible default
// button. A visible default button is clicked instead, and its own clicked handler decides what
// follows.
void DialogWidget::reject() {
    PostCommand(IDCANCEL);
}

void DialogWidget::accept() {
    PostCommand(IDOK);
}

void DialogWidget::keyPressEvent(QKeyEvent* e) {
    // The numeric keypad's Enter arrives with KeypadModifier set, so it counts as plain too;
    // Ctrl+Enter does not.
    const bool plain = e->modifiers() == Qt::NoModifier ||
                       (e->modifiers() == Qt::KeypadModifier && e->key() == Qt::Key_Enter);
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        for (QPushButton* button : findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isVisible()) {
                if (button->isEnabled()) {
                    button->click();
                }
                // A disabled default button uses up the key, so Enter cannot get past it as IDOK.
                return;
            }
        }
        PostCommand(IDOK);
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        PostCommand(IDCANCEL);
        return;
    }
    // Shift+F10 opens the context menu of what has the focus, as the Menu key does.
    if (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier) {
        QWidget* target = focusWidget() != nullptr ? focusWidget() : this;
        const QPoint at = target->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &menu);
        return;
    }
    QDialog::keyPressEvent(e);
}

void DialogWidget::closeEvent(QCloseEvent* e) {
    e->ignore();
    PostCommand(IDCANCEL);
}

void DialogWidget::PostCommand(int id) {
    PostMessage(m_owner->GetSafeHwnd(), WM_COMMAND, static_cast<WPARAM>(id), 0);
}
