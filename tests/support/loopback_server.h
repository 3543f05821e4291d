// SPDX-License-Identifier: GPL-3.0-or-later
// A TCP server on 127.0.0.1 (or another loopback address, ::1 among them), on an ephemeral port or
// a given one, for tests and benchmarks of the probes. It holds one scripted conversation per
// connection, one connection at a time on a thread of its own (or each on its own thread, so that a
// conversation that hangs hides no later one), and records what each client sent and how it ended.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The 32 bytes every probe sends.
inline constexpr std::string_view kProbePayload = "012345abcdefghijklmnopqrstuvwxyz";

enum class ClientEnding {
    Closed,      // an orderly end: the client's FIN came
    Reset,       // the client reset the connection
    Unfinished,  // the server was stopped first
};

struct ServerRecord {
    std::chrono::steady_clock::time_point accepted;
    std::chrono::steady_clock::time_point ended;  // once the client's end was read
    std::string received;
    ClientEnding ending = ClientEnding::Unfinished;
};

// The server's side of one connection, handed to the script.
class ServerSide {
public:
    ServerSide(int fd, int stopFd, ServerRecord& record);

    // Reads until `count` more bytes have come; false if the client ended first or the server
    // was stopped.
    bool Read(std::size_t count);
    void Send(std::string_view bytes);
    // Sends the FIN: the client reads the end of the stream, the server still reads.
    void CloseSending();
    // Reads everything up to the client's end (or the server's stop) and notes how it ended.
    void ReadUntilEnd();
    // Resets the connection at once (an RST, not a FIN); nothing more is read.
    void Reset();
    // Closes once `count` bytes from the client wait unread (they are recorded as received, not
    // read), so that the kernel resets the connection as a server that never reads makes it do.
    void CloseUnread(std::size_t count);
    // Reads to the end, unless reset, and closes.
    void Finish();

private:
    // False on the client's end or the server's stop; true with the bytes appended.
    bool ReadSome();

    int m_fd;
    int m_stopFd;
    ServerRecord& m_record;
    bool m_ended = false;
};

class LoopbackServer {
public:
    // After the script returns, the server reads on until the client has ended.
    using Script = std::function<void(ServerSide&)>;

    struct Options {
        std::uint16_t port = 0;  // 0: an ephemeral port
        bool concurrent = false;
        // Dotted or IPv6; any of 127.0.0.0/8 is on the loopback interface once it is up.
        const char* address = "127.0.0.1";
    };

    explicit LoopbackServer(Script script) : LoopbackServer(std::move(script), Options{}) {}
    LoopbackServer(Script script, Options options);
    // Ends a conversation still in progress, then the server.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t Port() const { return m_port; }

    // The records of the finished conversations, once there are at least `count` of them or
    // `limit` has passed.
    std::vector<ServerRecord> Finished(std::size_t count,
                                       std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Connections accepted so far, finished or not.
    std::size_t Accepted();

private:
    void Serve();
    void Converse(int fd);

    Script m_script;
    int m_listener = -1;
    int m_stopFd = -1;
    std::uint16_t m_port = 0;
    std::mutex m_lock;
    std::condition_variable m_finishedChanged;
    std::vector<ServerRecord> m_finished;
    std::size_t m_accepted = 0;
    bool m_concurrent;
    std::vector<std::thread> m_conversations;
    std::thread m_thread;
};

// The service's TCP port in the system's service database; 0 when it has none.
std::uint16_t ServicePort(const char* service);

// An echo service's side of a conversation: the payload back once all of it has come.
void EchoPayload(ServerSide& side);

// A port on 127.0.0.1 that refuses connections: bound, never listening, held while this lives.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    std::uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};
