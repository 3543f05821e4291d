// SPDX-License-Identifier: GPL-3.0-or-later
// The window of a dialog or a property sheet. Enter, Escape and the close box become the
// commands the original platform made of them, posted to the owner, so a handler that ends the
// window never runs inside one of the window's own events.
#pragma once

#include <QDialog>

class CWnd;

class DialogWidget final : public QDialog {
public:
    DialogWidget(CWnd* owner, QWidget* parent) : QDialog(parent), m_owner(owner) {}

    void reject() override;
    void accept() override;

protected:
    // Enter presses the default button (IDOK when there is none), Escape is IDCANCEL.
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void PostCommand(int id);

    CWnd* m_owner;
};
