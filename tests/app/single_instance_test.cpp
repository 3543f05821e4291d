// SPDX-License-Identifier: GPL-3.0-or-later
// A later start's request reaching the running copy's event loop: the Status command posted to
// the main window, the answer sent back, and peers that send nothing usable cut off.
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>

#include "res/resource.h"
#include "tests/support/process_events.h"
#include "tests/support/recording_wnd.h"
#include "winapi/wnd.h"

namespace {

using namespace std::chrono_literals;

class LaterStart : public testing::Test {
protected:
    void SetUp() override {
        m_folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/instances";
        std::filesystem::create_directories(m_folder);
        m_first = std::make_unique<InstanceLock>(kInstanceName, m_folder);
        ASSERT_EQ(m_first->GetState(), InstanceLock::State::First);
        AnswerLaterStarts(m_answering.get(), m_first->ListeningSocket(), m_window.GetSafeHwnd(),
                          {.start = [this] { return Steer(true); },
                           .stop = [this] { return Steer(false); },
                           .state = [this] { return m_state; }});
    }
    void TearDown() override {
        m_answering.reset();
        m_first.reset();
        std::filesystem::remove_all(m_folder);
    }

    // Runs `ask` on a thread of its own while the event loop turns, as the running copy's does.
    template <typename T>
    T WhileTheLoopRuns(std::function<T()> ask) {
        std::future<T> asked = std::async(std::launch::async, std::move(ask));
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return asked.wait_for(0ms) == std::future_status::ready; }, 10s));
        return asked.get();
    }

    // A raw client of the running copy's socket.
    int Connect() const {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = m_folder + "/tethrin.socket";
        std::strcpy(address.sun_path, path.c_str());
        EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        return fd;
    }

    // The copy's service, as starts and stops requested change it.
    std::optional<Steering> Steer(bool start) {
        if (!m_state) {
            return std::nullopt;
        }
        const bool already = m_state->running == start;
        m_state->running = start;
        return already ? Steering::AlreadyThere : Steering::Done;
    }

    std::string m_folder;
    std::unique_ptr<InstanceLock> m_first;
    RecordingWnd m_window;
    std::optional<CopyState> m_state = CopyState{
        false,
        "example.test",
        {{Echo, MAKELPARAM(1, 0), ResponseTime(412), {}}, {Ftp, std::nullopt, std::nullopt, {}}}};
    // Ends first: its answers come from the members above, on the lock's socket.
    std::unique_ptr<QObject> m_answering = std::make_unique<QObject>();
};

TEST_F(LaterStart, RunsTheStatusCommandOnTheMainWindowAndEndsWithZero) {
    const InstanceLock later(kInstanceName, m_folder);
    ASSERT_EQ(later.GetState(), InstanceLock::State::Running);
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(WhileTheLoopRuns<int>([&] { return ShowRunningCopy(later, err); }), 0);
    std::rewind(err);
    char line[200] = {};
    EXPECT_NE(std::fgets(line, sizeof line, err), nullptr);
    std::fclose(err);
    EXPECT_STREQ(line,
                 "tethrin: already running in this desktop session; showing its status window\n");
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_window.received.empty(); }));
    ASSERT_EQ(m_window.received.size(), 1u);
    EXPECT_EQ(m_window.received[0].message, WM_COMMAND);
    EXPECT_EQ(m_window.received[0].wParam, ID_TRAY_STATUS);

    // Each later start once more.
    EXPECT_EQ(WhileTheLoopRuns<int>([&] { return ShowRunningCopy(later, stderr); }), 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_window.received.size() == 2; }));
}

TEST_F(LaterStart, AnUnknownRequestIsAnsweredSoAndRunsNothing) {
    const InstanceLock later(kInstanceName, m_folder);
    std::string problem;
    EXPECT_EQ(WhileTheLoopRuns<std::optional<std::string>>(
                  [&] { return later.Ask("format-disk", 5s, &problem); }),
              "unknown request");
    ProcessEventsFor(50ms);
    EXPECT_TRUE(m_window.received.empty());
}

TEST_F(LaterStart, StatusStartAndStopAreAnsweredFromTheCopysControl) {
    const InstanceLock later(kInstanceName, m_folder);
    const auto ask = [&](const char* request) {
        std::string problem;
        return WhileTheLoopRuns<std::optional<std::string>>(
            [&] { return later.Ask(request, 5s, &problem); });
    };
    // The whole state, over several lines.
    const std::optional<std::string> status = ask("status");
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(DecodeCopyState(*status), m_state);
    EXPECT_EQ(ask("start"), "started");
    EXPECT_EQ(ask("start"), "was-running");
    EXPECT_EQ(ask("stop"), "stopped");
    EXPECT_EQ(ask("stop"), "was-stopped");
    m_state.reset();  // the main window has gone
    EXPECT_EQ(ask("status"), "gone");
    EXPECT_EQ(ask("start"), "gone");
    EXPECT_TRUE(m_window.received.empty());
}

// Reads until the running copy closes the connection; false if it was still open after `limit`.
bool ClosedWithin(int fd, std::chrono::milliseconds limit) {
    return ProcessEventsUntil(
        [fd] {
            char byte;
            return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
        },
        limit);
}

TEST_F(LaterStart, APeerWithoutAWholeLineIsCutOffUnanswered) {
    const int silent = Connect();
    ASSERT_EQ(send(silent, "show-st", 7, 0), 7);
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_TRUE(ClosedWithin(silent, 5s));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 1500ms);
    close(silent);

    const int flood = Connect();
    const std::string noLineEnd(300, 'x');
    ASSERT_EQ(send(flood, noLineEnd.data(), noLineEnd.size(), 0), 300);
    EXPECT_TRUE(ClosedWithin(flood, 1s));
    close(flood);
    EXPECT_TRUE(m_window.received.empty());
}

}  // namespace
