// SPDX-License-Identifier: GPL-3.0-or-later
#include "probes/check_pass.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "probes/conversation.h"
#include "probes/probe_messages.h"
#include "winapi/post_message.h"
#include "winapi/win_thread.h"

namespace {

// Stands in for the main window: keeps each service's result with its time.
class ResultSink : public MessageSink {
public:
    explicit ResultSink(const std::vector<TagService>& services) {
        for (TagService service : services) {
            m_outcomes.push_back({service, std::nullopt, std::nullopt});
        }
        m_hWnd = RegisterWindowSink(this);
    }
    ~ResultSink() override { UnregisterWindowSink(m_hWnd); }
    ResultSink(const ResultSink&) = delete;
    ResultSink& operator=(const ResultSink&) = delete;

    HWND Hwnd() const { return m_hWnd; }

    void Deliver(const MSG& msg) override {
        if (msg.message != WM_PROBE_RESULT || msg.wParam >= kTagServiceCount) {
            return;
        }
        const auto service = static_cast<TagService>(msg.wParam);
        // Taken even when too late, so that no time stays behind for a later result.
        const std::optional<ResponseTime> time = TakeResponseTime(service);
        {
            std::lock_guard guard(m_lock);
            if (m_closed) {
                return;
            }
            for (CheckOutcome& outcome : m_outcomes) {
                if (outcome.service == service && !outcome.result) {
                    outcome.result = msg.lParam;
                    outcome.time = time;
                    ++m_results;
                }
            }
        }
        m_changed.notify_all();
    }

    // What has come by the deadline; nothing taken after it.
    std::vector<CheckOutcome> WaitUntil(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock guard(m_lock);
        m_changed.wait_until(guard, deadline, [this] { return m_results == m_outcomes.size(); });
        m_closed = true;
        return m_outcomes;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<CheckOutcome> m_outcomes;
    std::size_t m_results = 0;
    bool m_closed = false;
    HWND m_hWnd{};
};

struct ConversationStart {
    TagService service;
    HWND hWndNotify;
    CString host;
};

UINT RunOneConversation(void* param) {
    // On this stack, so that it goes also when the thread is ended by force.
    const std::unique_ptr<ConversationStart> start(static_cast<ConversationStart*>(param));
    RunConversation(ConversationOf(start->service), start->hWndNotify, start->host);
    return 0;
}

}  // namespace

CheckPass RunCheckPass(const std::vector<TagService>& services, const CString& host,
                       std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    ResultSink sink(services);
    std::vector<std::unique_ptr<CWinThread>> threads;
    for (TagService service : services) {
        auto* start = new ConversationStart{service, sink.Hwnd(), host};
        CWinThread* thread = AfxBeginThread(RunOneConversation, start);
        if (thread == nullptr) {
            delete start;  // its outcome stays empty: a conversation that never ended
        }
        threads.emplace_back(thread);
    }
    CheckPass pass{sink.WaitUntil(deadline), {}};
    std::vector<HANDLE> finishing;
    for (std::size_t i = 0; i < threads.size(); ++i) {
        if (threads[i] == nullptr) {
            continue;
        }
        if (pass.outcomes[i].result) {
            // Past its post: nothing left that can block.
            finishing.push_back(threads[i]->m_hThread);
        } else {
            TerminateThread(threads[i]->m_hThread, 0);
            pass.endedByForce.push_back(std::move(threads[i]));
        }
    }
    if (!finishing.empty()) {
        WaitForMultipleObjects(static_cast<DWORD>(finishing.size()), finishing.data(), TRUE,
                               INFINITE);
    }
    return pass;
}
