// SPDX-License-Identifier: GPL-3.0-or-later
// The modal loops the layer runs (modal dialogs, popup menus, message boxes) run inside some
// window's handler. A request that destroys windows (the Exit a quit signal sends at logout) must
// never run inside one: it would delete the window under the handler still on the stack. Such a
// request waits here while the loops are cancelled, innermost first, as their Cancel would end
// them, and runs from the main event loop once the last has returned.
#pragma once

#include <functional>

// One modal loop while it runs; `cancel` ends it as Escape would. Main thread only.
class ModalLoop {
public:
    explicit ModalLoop(std::function<void()> cancel);
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

private:
    friend void AfterModalLoops(std::function<void()> then);
    // Cancels loop once the event loop is back, if it still runs then.
    static void CancelLater(ModalLoop* loop);

    std::function<void()> m_cancel;
};

// Main thread. Runs `then` at once when no modal loop runs; otherwise cancels them all and runs
// it once the handlers that ran them have returned.
void AfterModalLoops(std::function<void()> then);
