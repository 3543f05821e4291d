// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one probe through the whole program path (run request posted to the worker's queue,
// the worker, the engine and the socket layer, messages consumed by this thread as the main
// window would) against a plain loop of the same socket calls with nothing around them. Both
// run interleaved against the same loopback server, so the ratio is of one run.
//
// Stay under the TIME_WAIT budget: a few thousand conversations per case and run.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "bench/plain_conversation.h"
#include "probes/conversation.h"
#include "probes/probe_messages.h"
#include "probes/probe_worker.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "tests/probes/probe_harness.h"
#include "tests/support/loopback_server.h"
#include "winapi/post_message.h"
#include "winapi/thread_queue.h"
#include "winapi/win_app.h"
#include "winapi/win_thread.h"
#include "winapi/winsock.h"

namespace {

constexpr int kIterations = 2000;

using Clock = std::chrono::steady_clock;

// CPU time of the whole process (this thread, the worker, the servers), in nanoseconds: what a
// conversation costs the machine, apart from the time spent waiting for a thread to wake.
std::int64_t ProcessCpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The main window's stand-in: messages arrive from the worker and wait for this thread.
class QueueSink : public MessageSink {
public:
    QueueSink() : m_hWnd(RegisterWindowSink(this)) {}
    ~QueueSink() override { UnregisterWindowSink(m_hWnd); }
    HWND Hwnd() const { return m_hWnd; }

    void Deliver(const MSG& msg) override {
        {
            std::lock_guard guard(m_lock);
            m_queue.push_back(msg);
        }
        m_arrived.notify_one();
    }
    MSG Take() {
        std::unique_lock guard(m_lock);
        m_arrived.wait(guard, [&] { return !m_queue.empty(); });
        const MSG msg = m_queue.front();
        m_queue.pop_front();
        return msg;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<MSG> m_queue;
    HWND m_hWnd;
};

struct Servers {
    std::unique_ptr<LoopbackServer> byService[kTagServiceCount];
    std::unique_ptr<TestServices> services;

    Servers() {
        std::map<std::string, std::uint16_t> ports;
        for (int i = 0; i < kTagServiceCount; ++i) {
            const TagService service = static_cast<TagService>(i);
            byService[i] = std::make_unique<LoopbackServer>(WellPlayedServer(service));
            ports[kTagServices[service].portLookupName] = byService[i]->Port();
        }
        services = std::make_unique<TestServices>(ports);
    }
};

Servers& TheServers() {
    static Servers servers;
    return servers;
}

void BM_ProbeAgainstPlainLoop(benchmark::State& state) {
    const TagService service = static_cast<TagService>(state.range(0));
    Servers& servers = TheServers();
    const std::uint16_t port = servers.byService[service]->Port();
    const Conversation& conversation = ConversationOf(service);

    QueueSink window;
    int nBusy = 0;
    CCriticalSection lockBusy;
    std::unique_ptr<CWinThread> worker(AfxBeginThread(
        ProbeWorkerProcFor(service), new ProbeWorkerInfo{&nBusy, window.Hwnd(), &lockBusy}));

    Clock::duration program{};
    Clock::duration plain{};
    std::int64_t programCpu = 0;
    std::int64_t plainCpu = 0;
    long activity = 0;
    for (auto _ : state) {
        const std::int64_t programCpuStart = ProcessCpuNs();
        const auto programStart = Clock::now();
        PostThreadMessage(worker->m_nThreadID, WM_RUN_PROBE + static_cast<UINT>(service),
                          window.Hwnd().id, 0);
        LPARAM result = 0;
        for (MSG msg = window.Take();; msg = window.Take()) {
            if (msg.message == WM_PROBE_RESULT) {
                result = msg.lParam;
                break;
            }
            ++activity;
        }
        const auto plainStart = Clock::now();
        const std::int64_t plainCpuStart = ProcessCpuNs();
        const bool plainOk = PlainConversation(conversation, port);
        const std::int64_t plainCpuEnd = ProcessCpuNs();
        const auto plainEnd = Clock::now();
        program += plainStart - programStart;
        plain += plainEnd - plainStart;
        programCpu += plainCpuStart - programCpuStart;
        plainCpu += plainCpuEnd - plainCpuStart;
        if (result != 1 || !plainOk) {
            state.SkipWithError("a conversation did not complete");
            break;
        }
    }
    PostThreadMessage(worker->m_nThreadID, WM_QUIT, 0, 0);
    HANDLE handle = worker->m_hThread;
    WaitForMultipleObjects(1, &handle, TRUE, INFINITE);

    using Us = std::chrono::duration<double, std::micro>;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["program_us"] = Us(program).count() / iterations;
    state.counters["plain_us"] = Us(plain).count() / iterations;
    state.counters["ratio"] = Us(program).count() / Us(plain).count();
    state.counters["program_cpu_us"] = static_cast<double>(programCpu) / 1000.0 / iterations;
    state.counters["plain_cpu_us"] = static_cast<double>(plainCpu) / 1000.0 / iterations;
    state.counters["cpu_ratio"] = static_cast<double>(programCpu) / static_cast<double>(plainCpu);
    state.counters["activity"] = static_cast<double>(activity) / iterations;
    state.SetLabel(kTagServices[service].portLookupName);
}

// The floor the threads put under every probe: a run request to a worker that answers at once
// with the given number of messages and no conversation.
std::atomic<long> g_answerMessages{1};
HWND g_answerTo;

UINT AnswerAtOnce(void*) {
    MSG msg;
    while (GetMessage(&msg, HWND{}, 0, 0)) {
        for (long i = 1; i < g_answerMessages; ++i) {
            PostMessage(g_answerTo, WM_PROBE_ACTIVITY, PROBE_SENDING, 0);
        }
        PostMessage(g_answerTo, WM_PROBE_RESULT, 0, 1);
    }
    return 0;
}

void BM_MessageRoundTrip(benchmark::State& state) {
    QueueSink window;
    g_answerTo = window.Hwnd();
    g_answerMessages = state.range(0);
    std::unique_ptr<CWinThread> worker(AfxBeginThread(AnswerAtOnce, nullptr));
    for (auto _ : state) {
        PostThreadMessage(worker->m_nThreadID, WM_RUN_PROBE, window.Hwnd().id, 0);
        while (window.Take().message != WM_PROBE_RESULT) {
        }
    }
    PostThreadMessage(worker->m_nThreadID, WM_QUIT, 0, 0);
    HANDLE handle = worker->m_hThread;
    WaitForMultipleObjects(1, &handle, TRUE, INFINITE);
}

BENCHMARK(BM_MessageRoundTrip)->DenseRange(2, 4)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ProbeAgainstPlainLoop)
    ->DenseRange(0, kTagServiceCount - 1)
    ->Iterations(kIterations)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    char configHome[] = "/tmp/tethrin-bench-XXXXXX";
    if (::mkdtemp(configHome) == nullptr || ::setenv("XDG_CONFIG_HOME", configHome, 1) != 0) {
        return 1;
    }
    int rc = 0;
    {
        CWinApp app;
        app.WriteProfileString(kSectionProperties, kKeyDefaultHost, "127.0.0.1");
        if (!AfxSocketInit()) {
            return 1;
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        WSACleanup();
    }
    std::filesystem::remove_all(configHome);
    return rc;
}
