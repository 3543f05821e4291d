// SPDX-License-Identifier: GPL-3.0-or-later
// The display going away under the real program while its six probes run at interval 0: the X
// server or the compositor killed (a crash) or ended (a logout). The program must end through its
// exit sequence with status 1 and one line of its own, never crash, and be gone within the
// design's bound of an exit. Each way runs several times, since what it replaces was a race.
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <thread>

#include "tests/desktop/tethrin_on_desktop.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kLostLine = "tethrin: lost the connection to the display; ending\n";
constexpr int kRuns = 5;
// However long a worker takes to end, the exit sequence is over within this.
constexpr auto kDesignedExitLimit = 3500ms;
// How long Exit waits for a worker before it ends the worker by force.
constexpr auto kWorkerExitWait = 3000ms;
// Long enough to tell an end that came late from one that never came.
constexpr auto kHangLimit = 30s;
constexpr int kOptionsCommand = 2;
constexpr int kAboutCommand = 4;

// Every service selected: echo answers, the others are refused at once, so all six workers
// run their conversations as fast as the timer lets them.
const std::string kAllServicesProfile =
    "[Properties]\nDefault Host=127.0.0.1\nInterval=0\nAutomatic=1\n"
    "[Advanced]\nEcho=1\nDiscard=1\nFTP=1\nTelnet=1\nSMTP=1\nTime Server=1\n";

std::string Described(int status) {
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status));
    }
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

struct Loss {
    const char* name;
    DesktopSession::Display display;
    DesktopSession::Tray tray;
    int signo;  // SIGKILL: a crash; SIGTERM: the end of a session
};

std::ostream& operator<<(std::ostream& out, const Loss& loss) {
    return out << loss.name;
}

class DisplayLost : public TethrinOnDesktop {
protected:
    // A fresh session with the program in it, its icon shown and its probes under way; with
    // `stuckFtp`, the FTP worker waits for a greeting that never comes.
    void StartProbing(const Loss& loss, bool stuckFtp = false) {
        m_program.reset();
        m_servers.clear();
        m_desktop.reset();
        StartDesktop(loss.tray, loss.display);
        Serve("echo", EchoPayload);
        if (stuckFtp) {
            Serve("ftp", [](ServerSide& side) { side.ReadUntilEnd(); });
        }
        StartTethrin(kAllServicesProfile);
        if (loss.tray == DesktopSession::Tray::XEmbed) {
            ASSERT_TRUE(WaitForIcon().has_value());
        } else {
            ASSERT_TRUE(m_desktop->Watcher()->WaitForItem(10s).has_value());
        }
        ASSERT_GE(Server("echo").Finished(10, 10s).size(), 10u) << "the probes are not running";
        if (stuckFtp) {
            ASSERT_TRUE(WaitForStuckWorker()) << "the FTP worker is not held";
        }
    }

    bool WaitForStuckWorker() {
        const auto deadline = Clock::now() + 10s;
        while (Server("ftp").Accepted() == 0) {
            if (Clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // How long a quit signal takes to end the program here: what the bound scales from.
    Clock::duration ExitByTermTime(const Loss& loss, bool stuckFtp = false) {
        StartProbing(loss, stuckFtp);
        if (HasFatalFailure()) {
            return {};
        }
        const auto signalled = Clock::now();
        m_program->Signal(SIGTERM);
        ExpectExitsWithStatusZero();
        return Clock::now() - signalled;
    }

    void EndDisplay(const Loss& loss) {
        if (loss.display == DesktopSession::Display::X) {
            X().EndServer(loss.signo);
        } else {
            m_desktop->Wayland().Compositor().Signal(loss.signo);
        }
    }

    // From the display's end to the program's: status 1, the one line, in time. Returns how
    // long it took.
    Clock::duration ExpectEndsAfterTheLoss(const Loss& loss, Clock::duration limit) {
        const auto lost = Clock::now();
        EndDisplay(loss);
        const std::optional<int> status = m_program->WaitForExit(kHangLimit);
        const auto took = Clock::now() - lost;
        EXPECT_TRUE(status.has_value()) << "still running";
        if (status) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << Described(*status);
        }
        EXPECT_EQ(m_program->StandardError(), kLostLine);
        EXPECT_LE(took, limit)
            << "took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
            << " ms";
        return took;
    }
};

class DisplayLostWhileProbing : public DisplayLost, public testing::WithParamInterface<Loss> {};

TEST_P(DisplayLostWhileProbing, TheProgramEndsThroughItsExitWithStatusOneAndOneLineEveryTime) {
    const Clock::duration limit = ExitByTermTime(GetParam()) + kDesignedExitLimit;
    ASSERT_FALSE(HasFatalFailure());
    for (int run = 0; run < kRuns && !HasFatalFailure(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        StartProbing(GetParam());
        if (HasFatalFailure()) {
            return;
        }
        ExpectEndsAfterTheLoss(GetParam(), limit);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DisplayLostWhileProbing,
    testing::Values(
        Loss{"XServerKilled", DesktopSession::Display::X, DesktopSession::Tray::XEmbed, SIGKILL},
        Loss{"XServerEnded", DesktopSession::Display::X, DesktopSession::Tray::XEmbed, SIGTERM},
        Loss{"XServerKilledUnderAStatusNotifierItem", DesktopSession::Display::X,
             DesktopSession::Tray::StatusNotifier, SIGKILL},
        Loss{"CompositorKilled", DesktopSession::Display::Wayland,
             DesktopSession::Tray::StatusNotifier, SIGKILL},
        Loss{"CompositorEnded", DesktopSession::Display::Wayland,
             DesktopSession::Tray::StatusNotifier, SIGTERM}),
    [](const testing::TestParamInfo<Loss>& way) { return std::string(way.param.name); });

// The loss inside a modal loop that a handler of the main window runs: the exit sequence cannot
// wait for the loop to end, since Qt ends the process as soon as it has said its last.
TEST_F(DisplayLost, WithTheMenuOrABoxOpenTheProgramEndsTheSameWay) {
    const Loss killed{"XServerKilled", DesktopSession::Display::X, DesktopSession::Tray::XEmbed,
                      SIGKILL};
    const Clock::duration limit = ExitByTermTime(killed) + kDesignedExitLimit;
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* open;
        int command;  // picked from the menu; 0 leaves the menu open
        const char* title;
    } cases[] = {
        {"the tray menu", 0, nullptr},
        {"the About box", kAboutCommand, "About Tethrin"},
        {"the Options sheet", kOptionsCommand, "Options"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        StartProbing(killed);
        if (HasFatalFailure()) {
            return;
        }
        const std::optional<XWindow> icon = WaitForIcon();
        ASSERT_TRUE(icon.has_value());
        QPoint pressedAt;
        ASSERT_TRUE(OpenMenu(*icon, &pressedAt).has_value());
        if (c.command != 0) {
            X().TypeKeys(PickCommand(c.command));
            ASSERT_TRUE(X().WaitForWindow(Pid(), c.title, 10s).has_value());
        }
        ExpectEndsAfterTheLoss(killed, limit);
    }
}

// A worker held in a conversation: the end the loss runs waits for it as Exit does, then ends it
// by force, and the program still ends in time. Sooner would mean that Exit did not run.
TEST_F(DisplayLost, WithAWorkerStuckTheEndWaitsForItAsExitDoesAndStillComesInTime) {
    const Loss losses[] = {
        {"XServerKilled", DesktopSession::Display::X, DesktopSession::Tray::XEmbed, SIGKILL},
        {"CompositorKilled", DesktopSession::Display::Wayland, DesktopSession::Tray::StatusNotifier,
         SIGKILL},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.name);
        const Clock::duration limit = ExitByTermTime(loss, true) + kDesignedExitLimit;
        ASSERT_FALSE(HasFatalFailure());
        StartProbing(loss, true);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GE(ExpectEndsAfterTheLoss(loss, limit), kWorkerExitWait);
    }
}

}  // namespace
