// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/modal_loop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <vector>

#include "winapi/modal_loop_testing.h"

namespace {

std::vector<ModalLoop*>& Loops() {
    static std::vector<ModalLoop*> loops;
    return loops;
}

std::vector<std::function<void()>>& Waiting() {
    static std::vector<std::function<void()>> waiting;
    return waiting;
}

// Queued, so that a loop opened just now has started before it is cancelled, and a waiting
// request runs only after the handler that ran the last loop has returned.
void Later(std::function<void()> step) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(step), Qt::QueuedConnection);
}

void RunWaiting() {
    if (!Loops().empty()) {
        return;  // a loop opened meanwhile; its end schedules this again
    }
    std::vector<std::function<void()>> waiting;
    waiting.swap(Waiting());
    for (auto& then : waiting) {
        then();
    }
}

}  // namespace

void ModalLoop::CancelLater(ModalLoop* loop) {
    Later([loop] {
        const auto& open = Loops();
        if (std::find(open.begin(), open.end(), loop) != open.end()) {
            loop->m_cancel();
        }
    });
}

ModalLoop::ModalLoop(std::function<void()> cancel) : m_cancel(std::move(cancel)) {
    Loops().push_back(this);
    if (!Waiting().empty()) {
        CancelLater(this);
    }
}

ModalLoop::~ModalLoop() {
    auto& loops = Loops();
    loops.erase(std::find(loops.begin(), loops.end(), this));
    if (Waiting().empty()) {
        return;
    }
    if (loops.empty()) {
        Later(RunWaiting);
    } else {
        CancelLater(loops.back());
    }
}

bool InModalLoop() {
    return !Loops().empty();
}

void AfterModalLoops(std::function<void()> then) {
    if (Loops().empty()) {
        then();
        return;
    }
    Waiting().push_back(std::move(then));
    Loops().back()->m_cancel();
}
