// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/probes/probe_harness.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "probes/probe_messages.h"
#include "settings/profile_keys.h"
#include "winapi/win_app.h"

namespace {

// Gives the probe tests a controlled setting and records what the probes do in it. Messages posted
// to the recorder's window and calls reported by the socket layer can arrive on other threads;
// they are appended under a lock and wake the waiting test through a condition variable. The waits
// end after kWaitLimit, so a lost message fails a test instead of hanging it. Sending, Receiving,
// Result and Failure build the values that recorded messages are compared with. TestServices and
// SocketsStarted set something up in their constructor and undo it in their destructor.
constexpr auto kWaitLimit = std::chrono::seconds(10);

// mkstemp fills in the name in place and creates the file, which is then reopened by name for
// writing. For {"echo", 40001} it lists echo at 1/udp and then echo at 40001/tcp.
std::string WriteServicesFile(const std::map<std::string, std::uint16_t>& ports) {
    char path[] = "/tmp/tethrin-services-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        std::abort();
    }
    ::close(fd);
    std::ofstream file(path);
    file << "# services of the test's own loopback servers\n";
    for (const auto& [name, port] : ports) {
        // The same name for another protocol first, on a port nobody uses: only "tcp" may match.
        file << name << "\t1/udp\n";
        file << name << "\t" << port << "/tcp\t\t# " << name << " of the test\n";
    }
    // The stream's destructor flushes it on return, so the caller gets the path of a finished
    // file.
    return path;
}

}  // namespace

void PrintTo(const Posted& posted, std::ostream* out) {
    if (posted.message == WM_PROBE_ACTIVITY) {
        *out << (posted.wParam == PROBE_SENDING     ? "Sending"
                 : posted.wParam == PROBE_RECEIVING ? "Receiving"
                                                    : "Activity?");
        if (posted.lParam != 0) {
            *out << "(lParam " << posted.lParam << ")";
        }
    } else if (posted.message == WM_PROBE_RESULT) {
        *out << "Result(" << posted.wParam << ", outcome " << LOWORD(posted.lParam) << ", error "
             << HIWORD(posted.lParam) << ")";
    } else {
        *out << "Message(" << posted.message << ", " << posted.wParam << ", " << posted.lParam
             << ")";
    }
}

Posted Sending() {
    return {WM_PROBE_ACTIVITY, PROBE_SENDING, 0};
}
Posted Receiving() {
    return {WM_PROBE_ACTIVITY, PROBE_RECEIVING, 0};
}
Posted Result(int service, LPARAM lParam) {
    return {WM_PROBE_RESULT, static_cast<WPARAM>(service), lParam};
}
// Puts the error in the high word and 0, the outcome of a failure, in the low word; PrintTo takes
// the same halves apart.
Posted Failure(int service, int error) {
    return Result(service, MAKELPARAM(0, static_cast<WORD>(error)));
}

// m_hWnd is the last member, so the window is registered once the lock and the list exist, as a
// message may come at once.
MessageRecorder::MessageRecorder(std::function<void(const MSG&)> onDeliver)
    : m_onDeliver(std::move(onDeliver)), m_hWnd(RegisterWindowSink(this)) {}

MessageRecorder::~MessageRecorder() {
    UnregisterWindowSink(m_hWnd);
}

void MessageRecorder::Deliver(const MSG& msg) {
    // Runs outside m_lock, so the callback may call Messages(), and before recording, so a test
    // woken by WaitForResults knows that it has run.
    if (m_onDeliver) {
        m_onDeliver(msg);
    }
    {
        std::lock_guard guard(m_lock);
        m_messages.push_back({msg.message, msg.wParam, msg.lParam});
        if (msg.message == WM_PROBE_RESULT) {
            ++m_results;
        }
    }
    m_changed.notify_all();
}

std::vector<Posted> MessageRecorder::WaitForResults(std::size_t results) {
    std::unique_lock guard(m_lock);
    m_changed.wait_for(guard, kWaitLimit, [&] { return m_results >= results; });
    return m_messages;
}

std::vector<Posted> MessageRecorder::Messages() {
    std::lock_guard guard(m_lock);
    return m_messages;
}

CallRecorder::CallRecorder(Hook hook) : m_hook(std::move(hook)) {}

void CallRecorder::OnSocketCall(std::string_view call, SOCKET s, std::intptr_t result) {
    {
        std::lock_guard guard(m_lock);
        m_calls.push_back({std::string(call), result});
    }
    m_changed.notify_all();
    // Called without m_lock, so a hook may use Count() or Calls(). A waiter may wake before the
    // hook has run.
    if (m_hook) {
        m_hook(call, s, result);
    }
}

std::vector<CallRecorder::Call> CallRecorder::Calls() {
    std::lock_guard guard(m_lock);
    return m_calls;
}

int CallRecorder::Count(std::string_view name) {
    std::lock_guard guard(m_lock);
    int count = 0;
    for (const Call& call : m_calls) {
        count += call.name == name ? 1 : 0;
    }
    return count;
}

bool CallRecorder::WaitForCount(std::string_view name, int count) {
    std::unique_lock guard(m_lock);
    // Counts here instead of through Count(), which would lock m_lock a second time.
    return m_changed.wait_for(guard, kWaitLimit, [&] {
        int seen = 0;
        for (const Call& call : m_calls) {
            seen += call.name == name ? 1 : 0;
        }
        return seen >= count;
    });
}

// m_path is declared before m_scope, so the file is written before it is put in use.
TestServices::TestServices(const std::map<std::string, std::uint16_t>& ports)
    : m_path(WriteServicesFile(ports)), m_scope(m_path) {}

TestServices::~TestServices() {
    ::unlink(m_path.c_str());
}

void SetProbeHost(const char* host) {
    AfxGetApp()->WriteProfileString(kSectionProperties, kKeyDefaultHost, host);
}

int OpenDescriptorCount() {
    // The kernel's notices of the settings file's changes come on one descriptor that lasts as
    // long as the process, opened by its first read: read before counting, so it is no leak.
    AfxGetApp()->GetProfileString(kSectionProperties, kKeyDefaultHost, "");
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
        std::abort();
    }
    // The descriptor that opendir holds is counted too, in each call alike, so two counts can be
    // compared.
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    ::closedir(dir);
    return count;
}

SocketsStarted::SocketsStarted() {
    if (!AfxSocketInit()) {
        std::abort();
    }
}

SocketsStarted::~SocketsStarted() {
    WSACleanup();
}
