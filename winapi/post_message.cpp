// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/post_message.h"

#include <mutex>
#include <unordered_map>

namespace {

// One lock guards both the map and the id counter. The counter is raised before use, so the first
// window gets id 1.
struct Registry {
    std::mutex lock;
    std::unordered_map<std::uint32_t, MessageSink*> sinks;
    std::uint32_t lastId = 0;
};

Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: workers may post during exit
    return *r;
}

}  // namespace

HWND RegisterWindowSink(MessageSink* sink) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    HWND hwnd{++r.lastId};
    r.sinks.emplace(hwnd.id, sink);
    return hwnd;
}

void UnregisterWindowSink(HWND hwnd) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.sinks.erase(hwnd.id);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.sinks.find(hwnd.id);
    if (it == r.sinks.end()) {
        return FALSE;
    }
    // Delivered under the lock, so UnregisterWindowSink waits for a running Deliver before it
    // erases the entry. A sink that posts from Deliver would block on this same lock.
    it->second->Deliver(MSG{hwnd, message, wParam, lParam});
    return TRUE;
}
