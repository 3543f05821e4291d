// SPDX-License-Identifier: GPL-3.0-or-later
// Drives modal windows from inside their own event loops, as a user would: each step runs once
// a new modal window is up, and is expected to end it. A window that no step is left for, or
// that outlives its step by the time limit, is cancelled and fails the test, so no test waits
// for ever.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

class QPushButton;

class ModalDriver {
public:
    using Step = std::function<void(QWidget* window)>;

    explicit ModalDriver(std::vector<Step> steps,
                         std::chrono::milliseconds limit = std::chrono::seconds(10));
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    std::size_t StepsRun() const { return m_nextStep; }

private:
    void Poll();

    std::vector<Step> m_steps;
    std::chrono::milliseconds m_limit;
    std::size_t m_nextStep = 0;
    bool m_bInStep = false;
    QPointer<QWidget> m_pHandled;
    std::chrono::steady_clock::time_point m_handledAt;
    QTimer m_timer;
};

// What a user does with the mouse and the keyboard, on real widgets.
namespace user {

// Clicks the button of the window with that text.
void Press(QWidget* window, const char* text);
QPushButton* Button(QWidget* window, const char* text);
// Clicks the tab of that index in the window's tab bar.
void ChooseTab(QWidget* window, int index);
// Clicks a check box or radio button on its mark.
void Tick(QWidget* button);
// Selects all the text of an edit box or combo box and types text in its place.
void Retype(QWidget* box, const QString& text);
void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace user
