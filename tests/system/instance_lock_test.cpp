// SPDX-License-Identifier: GPL-3.0-or-later
// The one-instance lock: first and later holders, a dead holder's socket file, a holder that never
// answers, and the folder used without a runtime folder.
#include "system/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using namespace std::chrono_literals;
using State = InstanceLock::State;

// The tests hand m_folder to the lock themselves, so a lock of theirs cannot meet one held in the
// user's real runtime folder. The last test is the exception and leaves the folder out.
class InstanceLockTest : public testing::Test {
protected:
    void SetUp() override {
        // XDG_CONFIG_HOME has to be set before the tests run, because a std::string cannot be
        // built from a null pointer.
        m_folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/runtime";
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string m_folder;
};

TEST_F(InstanceLockTest, TheFirstHoldsItAndListensAndALaterOneFindsItRunning) {
    // This object has to stay alive while the later one is built, since the lock lasts as long as
    // its holder.
    InstanceLock first("probe", m_folder);
    EXPECT_EQ(first.GetState(), State::First);
    EXPECT_EQ(first.Problem(), "");
    EXPECT_GE(first.ListeningSocket(), 0);
    EXPECT_TRUE(std::filesystem::is_socket(m_folder + "/probe.socket"));

    const InstanceLock later("probe", m_folder);
    EXPECT_EQ(later.GetState(), State::Running);
    EXPECT_EQ(later.ListeningSocket(), -1);
    // Another name is another program.
    EXPECT_EQ(InstanceLock("other", m_folder).GetState(), State::First);
}

// A look takes nothing: a start right after it still becomes the holder.
TEST_F(InstanceLockTest, ALookFindsTheHolderOrNoneAndKeepsNoOneFromHoldingIt) {
    {
        const InstanceLock look("probe", m_folder, InstanceLock::Use::Look);
        EXPECT_EQ(look.GetState(), State::Absent);
        EXPECT_EQ(look.ListeningSocket(), -1);
        EXPECT_FALSE(std::filesystem::exists(m_folder + "/probe.socket"));
        // The look above is still in scope here, so a living look does not count as a holder.
        const InstanceLock first("probe", m_folder);
        EXPECT_EQ(first.GetState(), State::First);
        EXPECT_EQ(InstanceLock("probe", m_folder, InstanceLock::Use::Look).GetState(),
                  State::Running);
    }
    // The holder went out of scope with the block, which is what frees the name again.
    EXPECT_EQ(InstanceLock("probe", m_folder).GetState(), State::First);
}

TEST_F(InstanceLockTest, IsFreeAgainOnceItsHolderHasGoneAndItsSocketFileIsReplaced) {
    { InstanceLock first("probe", m_folder); }
    // A holder that ends in order removes its socket file, so the leftover one has to be made by
    // hand below.
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/probe.socket"));
    // A holder killed leaves its socket file behind, bound to nothing.
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = m_folder + "/probe.socket";
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closing the descriptor does not unlink the path: the file stays, and a connection to it is
    // refused.
    close(stale);

    const InstanceLock next("probe", m_folder);
    EXPECT_EQ(next.GetState(), State::First);
    EXPECT_EQ(next.Problem(), "");
    EXPECT_GE(next.ListeningSocket(), 0);
}

TEST_F(InstanceLockTest, AskGivesUpWithAReasonWhenTheHolderNeverAnswers) {
    const InstanceLock first("probe", m_folder);  // listens, but nobody accepts
    const InstanceLock later("probe", m_folder);
    std::string problem;
    const auto asked = std::chrono::steady_clock::now();
    // The kernel queues the connection on the listening socket without an accept, so it is the
    // wait for the answer that runs out.
    EXPECT_FALSE(later.Ask("hello", 300ms, &problem).has_value());
    // The bound is far above the 300 ms to allow for a busy machine, yet still catches a wait that
    // ignores its limit.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
    EXPECT_EQ(problem, "no answer on " + m_folder + "/probe.socket");
}

TEST_F(InstanceLockTest, AFolderThatCannotHoldTheLockIsAProblemNotAHolder) {
    // The lock does not create a missing folder that it was given, so opening its lock file fails
    // and the state tells this apart from Running.
    const InstanceLock lock("probe", m_folder + "/missing");
    EXPECT_EQ(lock.GetState(), State::Unavailable);
    EXPECT_EQ(lock.Problem(),
              "cannot open " + m_folder + "/missing/probe.lock: No such file or directory");
}

// Without a runtime folder the lock lives in a folder of the user's own under /tmp, which must
// be private: one that anybody could have prepared is refused.
TEST_F(InstanceLockTest, WithoutARuntimeFolderAPrivateFolderUnderTmpIsUsed) {
    // The process number keeps two runs at the same time out of each other's folder.
    const std::string name = "tethrin-lock-test-" + std::to_string(getpid());
    const std::string fallback = InstanceLock::FallbackFolder(name);
    EXPECT_EQ(fallback, "/tmp/" + name + "-" + std::to_string(getuid()));
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied before unsetenv, after which the pointer from getenv may no longer be
    // valid.
    const std::string runtime = saved != nullptr ? saved : "";
    unsetenv("XDG_RUNTIME_DIR");
    {
        const InstanceLock lock(name);
        EXPECT_EQ(lock.GetState(), State::First) << lock.Problem();
        // lstat does not follow a link, so the mode read is that of the folder itself.
        struct stat info {};
        ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_TRUE(std::filesystem::exists(fallback + "/" + name + ".lock"));
    }
    // The owner stays the same and just the mode is widened, which is enough for a refusal: the
    // lock does not tighten the folder again.
    chmod(fallback.c_str(), 0755);
    {
        const InstanceLock lock(name);
        EXPECT_EQ(lock.GetState(), State::Unavailable);
        EXPECT_EQ(lock.Problem(), fallback + " is not a private folder of this user");
    }
    std::filesystem::remove_all(fallback);
    // A link in the folder's place is refused as well, although it leads to a folder that exists.
    std::filesystem::create_directory_symlink(m_folder, fallback);
    EXPECT_EQ(InstanceLock(name).GetState(), State::Unavailable);
    // This removes the link and not its target, which TearDown still has to delete.
    std::filesystem::remove(fallback);
    if (!runtime.empty()) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
}

}  // namespace
