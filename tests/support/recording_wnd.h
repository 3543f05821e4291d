// SPDX-License-Identifier: GPL-3.0-or-later
// A window that keeps every message its dispatch receives, with the thread it ran on, and then
// handles it as any window does.
#pragma once

#include <QWidget>
#include <thread>
#include <vector>

#include "winapi/wnd.h"

struct ReceivedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;
};

class RecordingWnd : public CWnd {
public:
    RecordingWnd() { AttachWidget(new QWidget, true); }

    std::vector<ReceivedMessage> received;
    int postNcDestroyCalls = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        received.push_back({message, wParam, lParam, std::this_thread::get_id()});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override { ++postNcDestroyCalls; }
};
