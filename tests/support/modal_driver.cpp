// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/modal_driver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

// Looks every 5 ms for the active modal window and gives each new one to the next step. The timer
// fires inside the window's own event loop, so this works while the test is blocked there. Steps
// and windows are matched by order alone. The functions in user send mouse and key events for
// steps to use.
ModalDriver::ModalDriver(std::vector<Step> steps, std::chrono::milliseconds limit)
    : m_steps(std::move(steps)), m_limit(limit) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start(5);
}

ModalDriver::~ModalDriver() {
    EXPECT_EQ(m_nextStep, m_steps.size()) << "modal windows came for fewer steps than given";
}

void ModalDriver::Poll() {
    // A step that runs an event loop lets the timer fire again. Nothing is driven and no limit is
    // checked until the step returns, so a step must not block on another modal window.
    if (m_bInStep) {
        return;
    }
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr || !window->isVisible()) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (window == m_pHandled) {
        if (now - m_handledAt > m_limit) {
            ADD_FAILURE() << "a modal window stayed up after its step";
            window->close();
            // Restarts the limit, so a window that ignores the close is reported once per limit,
            // not at each tick.
            m_handledAt = now;
        }
        return;
    }
    if (m_nextStep >= m_steps.size()) {
        ADD_FAILURE() << "a modal window came with no step left for it";
        m_pHandled = window;
        m_handledAt = now;
        window->close();
        return;
    }
    // A QPointer becomes null when its window is destroyed, so a later window at the same address
    // still counts as new.
    m_pHandled = window;
    m_handledAt = now;
    m_bInStep = true;
    m_steps[m_nextStep++](window);
    m_bInStep = false;
}

namespace user {

QPushButton* Button(QWidget* window, const char* text) {
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == QString::fromUtf8(text)) {
            return button;
        }
    }
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

void Press(QWidget* window, const char* text) {
    if (QPushButton* button = Button(window, text)) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

void ChooseTab(QWidget* window, int index) {
    auto* bar = window->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

void Tick(QWidget* button) {
    // A button 20 pixels high is clicked at (10, 10), close to the left edge, however wide its
    // text is.
    const int middle = button->height() / 2;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(middle, middle));
}

void Retype(QWidget* box, const QString& text) {
    QWidget* target = box;
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        // Null unless the combo box is editable, so only editable ones may be passed.
        target = combo->lineEdit();
    }
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Backspace);
    QTest::keyClicks(target, text);
}

void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(widget, key, modifiers);
}

}  // namespace user
