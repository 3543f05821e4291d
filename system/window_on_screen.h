// SPDX-License-Identifier: GPL-3.0-or-later
// A top-level window the program means to keep on screen, seen there on X. A window manager that
// is starting takes the screen early and reads what comes during the rest of its start-up (a
// program's first map request) only once some later event wakes it: the window would then
// never appear. So until the X server says the window is viewable, or the window manager has it
// minimised, the request is made again, four times a second for ten seconds, and again each time
// a window manager takes the screen. Elsewhere than on X it does nothing.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>

class WindowOnScreen final : public QAbstractNativeEventFilter {
public:
    // `window` is shown and hidden by its owner.
    explicit WindowOnScreen(QWidget& window);
    ~WindowOnScreen() override;
    WindowOnScreen(const WindowOnScreen&) = delete;
    WindowOnScreen& operator=(const WindowOnScreen&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Looks again for a while from now.
    void Watch();
    // Asks for the map again unless the window is on screen, or hidden by its owner.
    void Look();

    QPointer<QWidget> m_window;
    QTimer m_timer;
    int m_looksLeft = 0;
    std::uint32_t m_wmState = 0;  // the atoms, on X
    std::uint32_t m_manager = 0;
};
