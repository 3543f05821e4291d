// SPDX-License-Identifier: GPL-3.0-or-later
// The real program with one worker held where no forced end can reach it: in a socket call's
// observer, which runs outside every network call and under the socket layer's observer lock, so
// that the other workers block behind it as they would behind a name-service module's own lock.
// The worker is let go at a given moment of the end, to run into whatever it touches next.
//
// Usage: stuck_worker_program SERVICES-FILE CALL RELEASE
//   CALL     the socket call after which the first worker to make it is held
//   RELEASE  never | exit-instance (before the application object's ExitInstance) |
//            after-application (once the application object is destroyed) |
//            at-once (not held at all: the program as it is, for a reference)
// Standard error gets "held" once a worker is held, or "reached" once one has made the call
// and goes on.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/keepalive_app.h"
#include "system/net_lookup_testing.h"
#include "winapi/app_main.h"
#include "winapi/winsock.h"
#include "winapi/winsock_testing.h"

namespace {

enum class Release { Never, AtExitInstance, AfterApplication, AtOnce };

class WorkerHold : public SocketCallObserver {
public:
    // Lets a worker that is held go at the end of the program, after the application object.
    ~WorkerHold() override {
        if (m_release == Release::AfterApplication) {
            LetGo();
        }
    }

    void Configure(std::string call, Release release) {
        m_call = std::move(call);
        m_release = release;
        m_scope.emplace(this);
    }

    Release When() const { return m_release; }

    void OnSocketCall(std::string_view call, SOCKET, std::intptr_t) override {
        std::unique_lock guard(m_lock);
        if (call != m_call || m_held) {
            return;
        }
        m_held = true;
        std::fputs(m_release == Release::AtOnce ? "reached\n" : "held\n", stderr);
        std::fflush(stderr);
        if (m_release == Release::AtOnce) {
            return;
        }
        // Bounded, so that a program that is never ended still goes away.
        m_changed.wait_for(guard, std::chrono::seconds(30), [this] { return m_letGo; });
    }

    // Gives the worker time to run into what it touches next.
    void LetGo() {
        {
            std::lock_guard guard(m_lock);
            m_letGo = true;
        }
        m_changed.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_call;
    Release m_release = Release::Never;
    bool m_held = false;
    bool m_letGo = false;
    std::optional<ScopedSocketCallObserver> m_scope;
};

// Defined before the application object, so it is destroyed after it.
WorkerHold hold;

class HeldApp : public CKeepAliveApp {
public:
    int ExitInstance() override {
        if (hold.When() == Release::AtExitInstance) {
            hold.LetGo();
        }
        return CKeepAliveApp::ExitInstance();
    }
};

HeldApp theApp;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: stuck_worker_program SERVICES-FILE CALL RELEASE\n", stderr);
        return 2;
    }
    const std::string release = argv[3];
    ScopedServicesFile services(argv[1]);
    hold.Configure(argv[2], release == "exit-instance"       ? Release::AtExitInstance
                            : release == "after-application" ? Release::AfterApplication
                            : release == "at-once"           ? Release::AtOnce
                                                             : Release::Never);
    return AfxWinMain(1, argv);
}
