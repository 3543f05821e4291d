// SPDX-License-Identifier: GPL-3.0-or-later
// AfxWinMain, each run in a child process of its own: the offscreen fallback and its one line,
// InitInstance's two answers, the quit's exit code, the main window's end, a display that cannot
// be opened and one that is lost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "winapi/app_main.h"
#include "winapi/post_message.h"
#include "winapi/win_app.h"
#include "winapi/wnd.h"

namespace {

using testing::MatchesRegex;
using testing::StrEq;

const std::string kNoDisplayLine =
    "tethrin: no display found; running without a window on Qt's offscreen platform\n";

class TestApp : public CWinApp {
public:
    explicit TestApp(std::function<BOOL()> init) : m_init(std::move(init)) {}
    BOOL InitInstance() override { return m_init(); }
    int ExitInstance() override {
        std::fputs("ExitInstance\n", stderr);
        return CWinApp::ExitInstance();
    }

private:
    std::function<BOOL()> m_init;
};

// The program's main window: it ends on its first message, and deletes itself.
class MainWnd : public CWnd {
public:
    MainWnd() { AttachWidget(new QWidget, true); }

protected:
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override {
        DestroyWindow();
        return 0;
    }
    void PostNcDestroy() override {
        std::fputs("PostNcDestroy\n", stderr);
        delete this;
    }
};

// Runs AfxWinMain in this (child) process with no display, or with one named, and exits with
// its result.
[[noreturn]] void RunMain(std::function<BOOL()> init, bool display = false,
                          std::vector<std::string> options = {}) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (display) {
        // Named, but the platform stays offscreen: there is no real display here.
        setenv("WAYLAND_DISPLAY", "wayland-test", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else {
        unsetenv("QT_QPA_PLATFORM");
    }
    const std::string runtime = std::string(std::getenv("XDG_CONFIG_HOME")) + "/runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    int code;
    {
        TestApp app(std::move(init));
        options.insert(options.begin(), "tethrin");
        std::vector<char*> argv;
        for (std::string& option : options) {
            argv.push_back(option.data());
        }
        argv.push_back(nullptr);
        code = AfxWinMain(static_cast<int>(options.size()), argv.data());
    }
    std::fflush(stderr);
    std::exit(code);
}

class AfxWinMainDeathTest : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(AfxWinMainDeathTest, AFailedInitInstanceEndsWithZeroAfterExitInstance) {
    EXPECT_EXIT(RunMain([] { return FALSE; }), testing::ExitedWithCode(0),
                StrEq(kNoDisplayLine + "ExitInstance\n"));
}

TEST_F(AfxWinMainDeathTest, WithADisplayNothingIsSaid) {
    EXPECT_EXIT(RunMain([] { return FALSE; }, true), testing::ExitedWithCode(0),
                StrEq("ExitInstance\n"));
}

TEST_F(AfxWinMainDeathTest, TheLoopRunsUntilAQuitAndEndsWithItsCode) {
    EXPECT_EXIT(RunMain([] {
                    AfxPostQuitMessage(3);
                    return TRUE;
                }),
                testing::ExitedWithCode(3), StrEq(kNoDisplayLine + "ExitInstance\n"));
}

// Before the program has a callback of its own, a quit signal still ends the loop, with 0.
TEST_F(AfxWinMainDeathTest, AQuitSignalBeforeTheProgramCanEndAnythingEndsTheLoopWithZero) {
    EXPECT_EXIT(RunMain([] {
                    raise(SIGTERM);
                    QTimer::singleShot(5000, [] { AfxPostQuitMessage(9); });
                    return TRUE;
                }),
                testing::ExitedWithCode(0), StrEq(kNoDisplayLine + "ExitInstance\n"));
}

TEST_F(AfxWinMainDeathTest, DestroyingTheMainWindowEndsWithZero) {
    EXPECT_EXIT(RunMain([] {
                    auto* wnd = new MainWnd;
                    AfxGetApp()->m_pMainWnd = wnd;
                    PostMessage(wnd->GetSafeHwnd(), WM_COMMAND, 32771, 0);
                    return TRUE;
                }),
                testing::ExitedWithCode(0),
                StrEq(kNoDisplayLine + "PostNcDestroy\nExitInstance\n"));
}

TEST_F(AfxWinMainDeathTest, ClosingTheLastWindowDoesNotEndTheProgram) {
    EXPECT_EXIT(RunMain([] {
                    auto* window = new QWidget;
                    window->show();
                    QTimer::singleShot(0, window, [window] { window->close(); });
                    QTimer::singleShot(100, [] { AfxPostQuitMessage(4); });
                    return TRUE;
                }),
                testing::ExitedWithCode(4), StrEq(kNoDisplayLine + "ExitInstance\n"));
}

// Qt's own option chooses the platform; with none in the environment, the fallback would have
// been offscreen, so "minimal" can only come from the command line.
TEST_F(AfxWinMainDeathTest, APlatformOnTheCommandLineIsQtsToUseWithNoFallback) {
    EXPECT_EXIT(RunMain(
                    [] {
                        std::fprintf(stderr, "%s\n",
                                     QGuiApplication::platformName().toUtf8().constData());
                        return FALSE;
                    },
                    false, {"-platform", "minimal"}),
                testing::ExitedWithCode(0), StrEq("minimal\nExitInstance\n"));
}

// What Qt says last from its event loop when the X server has gone, before its own exit(1).
TEST_F(AfxWinMainDeathTest, ALostDisplayBeforeTheProgramsOwnCallbackEndsWithOneAfterExitInstance) {
    EXPECT_EXIT(RunMain([] {
                    QTimer::singleShot(0, [] {
                        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
                        std::exit(98);
                    });
                    return TRUE;
                }),
                testing::ExitedWithCode(1),
                StrEq(kNoDisplayLine +
                      "tethrin: lost the connection to the display; ending\nExitInstance\n"));
}

TEST_F(AfxWinMainDeathTest, APlatformThatCannotStartIsOneLineAndStatusOneBeforeInitInstance) {
    EXPECT_EXIT(RunMain(
                    [] {
                        std::fputs("InitInstance\n", stderr);
                        return TRUE;
                    },
                    false, {"-platform", "nonsense"}),
                testing::ExitedWithCode(1),
                MatchesRegex("tethrin: Qt has no platform named \"nonsense\"; its platforms are "
                             "[a-z0-9, -]*minimal[a-z0-9, -]*\n"));
}

}  // namespace
