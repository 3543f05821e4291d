// SPDX-License-Identifier: GPL-3.0-or-later
// PostMessage from any thread to a window living on the main thread. A window registers a sink
// while it exists; a post to a window that is gone is dropped.
#pragma once

#include "winapi/win_types.h"

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Called on the posting thread with the registry lock held: queue the message, never block.
    virtual void Deliver(const MSG& msg) = 0;
};

HWND RegisterWindowSink(MessageSink* sink);
// Once this returns, no Deliver of that sink is running or will run.
void UnregisterWindowSink(HWND hwnd);

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
