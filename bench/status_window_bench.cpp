// SPDX-License-Identifier: GPL-3.0-or-later
// What the status window costs while nothing happens: CPU time of this whole process (the main
// thread and six idle workers) over a span with the window open after Status, then over a span of
// the same length after Escape has put it away, between two passes of a 3600 s interval, each
// span once the helper threads Qt started before it have ended. Runs on the display in use, or on
// Qt's offscreen platform when there is none. Usage:
// status_window_bench [span in seconds, default 20]
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/keepalive_dlg.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "tests/probes/probe_harness.h"
#include "tests/support/loopback_server.h"
#include "winapi/post_message.h"
#include "winapi/win_app.h"
#include "winapi/winsock.h"

namespace {

using namespace std::chrono_literals;

void After(std::chrono::milliseconds delay, std::function<void()> then) {
    QTimer::singleShot(delay, std::move(then));
}

// The whole process's time on the CPU, threads that have ended included (the scheduler's own
// clock, as schedstat gives it per thread).
std::uint64_t CpuTimeNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(t.tv_nsec);
}

long Threads() {
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<long>(std::distance(begin(tasks), end(tasks)));
}

// Qt's pool threads end 30 s after their last task.
bool PoolThreadsRemain() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "Thread (pooled)") {
            return true;
        }
    }
    return false;
}

// Runs then once the pool threads are gone, or after a minute at most.
void WhenSettled(std::function<void()> then, int secondsLeft = 60) {
    if (secondsLeft == 0 || !PoolThreadsRemain()) {
        then();
        return;
    }
    After(1s, [then = std::move(then), secondsLeft] { WhenSettled(then, secondsLeft - 1); });
}

double Ms(std::uint64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int spanSeconds = argc > 1 ? std::atoi(argv[1]) : 20;
    const std::chrono::milliseconds span = std::chrono::seconds(spanSeconds);
    char pattern[] = "/tmp/tethrin-bench-XXXXXX";
    const std::string configHome = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    if (getenv("DISPLAY") == nullptr && getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    CWinApp app;
    SocketsStarted sockets;
    LoopbackServer echo(EchoPayload);
    TestServices services({{"echo", echo.Port()}});
    SetProbeHost("127.0.0.1");
    app.WriteProfileInt(kSectionProperties, kKeyInterval, 3600);
    app.WriteProfileInt(kSectionProperties, kKeyAutomatic, 1);
    app.WriteProfileInt(kSectionAdvanced, kTagServices[Echo].profileKey, 1);

    auto* dlg = new CKeepAliveDlg(nullptr);
    app.m_pMainWnd = dlg;
    const HWND window = dlg->GetSafeHwnd();
    std::uint64_t openStart = 0, openUsed = 0, hiddenStart = 0, hiddenUsed = 0;
    bool wasOpen = false;
    long threads[4] = {};
    // Each span begins once the helper threads of what came before have ended: those of start-up,
    // and those the window's first paint started (Qt scales the style's pictures on its pool).
    PostMessage(window, WM_COMMAND, ID_TRAY_STATUS, 0);
    After(1s, [&] {
        wasOpen = dlg->IsWindowVisible() != FALSE;
        threads[0] = Threads();
        WhenSettled([&] {
            threads[1] = Threads();
            openStart = CpuTimeNs();
            After(span, [&] {
                openUsed = CpuTimeNs() - openStart;
                PostMessage(window, WM_COMMAND, IDCANCEL, 0);  // what Escape sends
                After(1s, [&] {
                    WhenSettled([&] {
                        threads[2] = Threads();
                        hiddenStart = CpuTimeNs();
                        After(span, [&] {
                            hiddenUsed = CpuTimeNs() - hiddenStart;
                            threads[3] = Threads();
                            dlg->OnExit();  // ends the event loop
                        });
                    });
                });
            });
        });
    });
    QApplication::exec();

    std::printf("status window, idle, interval 3600 s, platform %s\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("  probes in the whole run   %8zu\n", echo.Finished(0).size());
    std::printf("  window open after Status  %8s\n", wasOpen ? "yes" : "NO");
    std::printf("  threads: shown %ld, open span %ld, hidden span %ld, end %ld\n", threads[0],
                threads[1], threads[2], threads[3]);
    std::printf("  CPU time open,   %3d s    %8.3f ms\n", spanSeconds, Ms(openUsed));
    std::printf("  CPU time hidden, %3d s    %8.3f ms\n", spanSeconds, Ms(hiddenUsed));
    std::filesystem::remove_all(configHome);
    return wasOpen ? 0 : 1;
}
