// SPDX-License-Identifier: GPL-3.0-or-later
// What the probe tests stand on: the main window as a recorder of posted messages, a services file
// naming the test's own ports, the host in the profile, and a view of the socket calls made.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "system/net_lookup_testing.h"
#include "winapi/post_message.h"
#include "winapi/winsock.h"
#include "winapi/winsock_testing.h"

struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const Posted&, const Posted&) = default;
};
void PrintTo(const Posted& posted, std::ostream* out);

Posted Sending();
Posted Receiving();
Posted Result(int service, LPARAM lParam);
Posted Failure(int service, int error);

// Stands in for the main window.
class MessageRecorder : public MessageSink {
public:
    // onDeliver runs on the posting thread for every message, before it is recorded.
    explicit MessageRecorder(std::function<void(const MSG&)> onDeliver = {});
    ~MessageRecorder() override;

    HWND Hwnd() const { return m_hWnd; }
    void Deliver(const MSG& msg) override;
    // Everything posted so far, once `results` WM_PROBE_RESULT messages have come (or 10 s passed).
    std::vector<Posted> WaitForResults(std::size_t results);
    std::vector<Posted> Messages();

private:
    std::function<void(const MSG&)> m_onDeliver;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Posted> m_messages;
    std::size_t m_results = 0;
    HWND m_hWnd;
};

// Records the names of the socket layer's calls and their results, from every thread.
class CallRecorder : public SocketCallObserver {
public:
    struct Call {
        std::string name;
        std::intptr_t result;
    };
    // hook runs on the calling thread after each call is recorded.
    using Hook = std::function<void(std::string_view call, SOCKET s, std::intptr_t result)>;

    explicit CallRecorder(Hook hook = {});
    void OnSocketCall(std::string_view call, SOCKET s, std::intptr_t result) override;

    std::vector<Call> Calls();
    int Count(std::string_view name);
    // Waits (up to 10 s) until `name` has been called `count` times.
    bool WaitForCount(std::string_view name, int count);

private:
    Hook m_hook;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
    ScopedSocketCallObserver m_scope{this};
};

// A services file of the test's own, in use while this lives.
class TestServices {
public:
    // name -> port on 127.0.0.1, each also listed for "udp" to show the protocol is matched.
    explicit TestServices(const std::map<std::string, std::uint16_t>& ports);
    ~TestServices();

private:
    std::string m_path;
    ScopedServicesFile m_scope;
};

// Stores the host the probes read ("Properties", "Default Host").
void SetProbeHost(const char* host);

int OpenDescriptorCount();

// Windows Sockets started for the life of a test.
class SocketsStarted {
public:
    SocketsStarted();
    ~SocketsStarted();
};
