// SPDX-License-Identifier: GPL-3.0-or-later
// Several processes writing one profile: no write is lost, and none killed half-way leaves
// anything that builds up.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "system/file_watch_testing.h"
#include "tests/support/file_text.h"
#include "tests/winapi/profile_folder.h"
#include "winapi/private_profile.h"

namespace {

// Runs body in a child that waits for the gate's write end to close, and ends by itself if the
// parent never lets it go.
pid_t StartAtGate(int gate[2], const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        close(gate[1]);
        alarm(120);
        char c = 0;
        static_cast<void>(read(gate[0], &c, 1));
        _exit(body());
    }
    return pid;
}

// Writer w's key number i. Appended, not `"w" + ...`: GCC 12 at -O3 warns falsely (-Wrestrict)
// of a literal put in front of a temporary string.
std::string KeyOf(int w, int i) {
    std::string key = "w";
    key.append(std::to_string(w)).append("k").append(std::to_string(i));
    return key;
}

int ExitStatus(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST_F(ProfileFolder, TwoProcessesWritingAtOnceLoseNoUpdate) {
    constexpr int kKeys = 500;
    const std::string path = Path();
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        writers.push_back(StartAtGate(gate, [&, w] {
            int failed = 0;
            for (int i = 0; i < kKeys; ++i) {
                const std::string key = KeyOf(w, i);
                failed += WritePrivateProfileString("Keys", key.c_str(), std::to_string(i).c_str(),
                                                    path.c_str()) == FALSE;
            }
            return failed == 0 ? 0 : 1;
        }));
    }
    close(gate[0]);
    close(gate[1]);  // both start together
    for (const pid_t writer : writers) {
        EXPECT_EQ(ExitStatus(writer), 0);
    }

    int survivors = 0;
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < kKeys; ++i) {
            const std::string key = KeyOf(w, i);
            survivors += Read("Keys", key.c_str(), "", path) == std::to_string(i);
        }
    }
    EXPECT_EQ(survivors, 2 * kKeys);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(ProfileFolder, WritersWaitForTheLockAndReadersDoNot) {
    const std::string path = Path();
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "old", path.c_str()));
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    const pid_t reader =
        StartAtGate(gate, [&] { return Read("S", "k", "", path) == "old" ? 0 : 1; });
    const pid_t writer = StartAtGate(gate, [&] {
        return WritePrivateProfileString("S", "k", "new", path.c_str()) != FALSE ? 0 : 1;
    });
    // Taken once the children exist, so that none of them holds it too.
    const int lock = open(Path(".tethrin.INI.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    close(gate[0]);
    close(gate[1]);
    EXPECT_EQ(ExitStatus(reader), 0);
    // A write takes milliseconds; this one cannot end while we hold the lock.
    usleep(200000);
    int status = 0;
    EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0);
    EXPECT_EQ(Read("S", "k", "", path), "old");

    // Another process's write reaches this one's reads once the kernel has told of it.
    const std::uint64_t notices = FileNoticesTaken(path);
    close(lock);
    EXPECT_EQ(ExitStatus(writer), 0);
    EXPECT_TRUE(WaitForFileNotice(path, notices, std::chrono::seconds(30)));
    EXPECT_EQ(Read("S", "k", "", path), "new");
}

TEST_F(ProfileFolder, WritersKilledAtAnyMomentLeaveNothingThatBuildsUp) {
    const std::string path = Path();
    const std::string values[2] = {std::string(1 << 16, 'a'), std::string(1 << 16, 'b')};
    ASSERT_TRUE(WritePrivateProfileString("S", "k", values[0].c_str(), path.c_str()));
    for (int round = 0; round < 40; ++round) {
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        const pid_t writer = StartAtGate(gate, [&] {
            for (int i = 0; i < 100000; ++i) {
                WritePrivateProfileString("S", "k", values[i % 2].c_str(), path.c_str());
            }
            return 0;
        });
        close(gate[0]);
        close(gate[1]);
        usleep(static_cast<useconds_t>(1000 + round * 397 % 4000));  // spread over a write's steps
        kill(writer, SIGKILL);
        int status = 0;
        waitpid(writer, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";

        const std::string text = ReadWholeFile(path);
        EXPECT_TRUE(text == "[S]\nk=" + values[0] + "\n" || text == "[S]\nk=" + values[1] + "\n")
            << "round " << round;
        EXPECT_LE(Leftovers().size(), 1U) << "round " << round;
    }
    // The next write clears what the last killed one left.
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "done", path.c_str()));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

}  // namespace
