// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's messages about the display, as Qt says them, each run in a child process of its own: what
// is said while the display opens is held and goes on unchanged; no platform to start on is one
// line and status 1; a lost display is one line, the callback on the main thread, and status 1
// before Qt could end the process itself.
#include "system/display_connection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using testing::StrEq;

const std::string kLostLine = "prog: lost the connection to the display; ending\n";
// Qt 6.4's fatal message, word for word, with a short list.
constexpr const char* kNoPlatformFatal =
    "This application failed to start because no Qt platform plugin could be initialized. "
    "Reinstalling the application may fix this problem.\n\n"
    "Available platform plugins are: minimal, offscreen, wayland, xcb.\n";

const char* Shown(const char* text) {
    return text != nullptr ? text : "(null)";
}

// The handler Qt had before: says what reached it, with its whole context.
void Record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    std::fprintf(stderr, "[%d %s %s:%d %s] %s\n", static_cast<int>(type), Shown(context.category),
                 Shown(context.file), context.line, Shown(context.function),
                 message.toUtf8().constData());
    if (type == QtFatalMsg) {
        std::fflush(stderr);
        std::_Exit(3);
    }
}

// A warning as Qt's own code gives it.
void Warn(const char* category, const char* text) {
    QMessageLogger("qtfile.cpp", 7, "QtFunction()", category).warning("%s", text);
}

// The end of a process that Qt would have come to by itself, had the message returned.
[[noreturn]] void QtWouldEnd(int code) {
    std::fflush(stderr);
    std::_Exit(code);
}

void Watch() {
    qInstallMessageHandler(Record);
    WatchDisplayConnection("prog");
}

class DisplayConnectionDeathTest : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(DisplayConnectionDeathTest, WhatQtSaysWhileOpeningGoesOnUnchangedOnceOpened) {
    EXPECT_EXIT(
        {
            Watch();
            Warn("qt.qpa.plugin",
                 "Could not load the Qt platform plugin \"wayland\" in \"\" even though it was "
                 "found.");
            Warn("default", "QStandardPaths: XDG_RUNTIME_DIR not set");
            std::fputs("opened\n", stderr);
            DisplayOpened();
            Warn("qt.qpa.xcb", "after");
            QtWouldEnd(0);
        },
        testing::ExitedWithCode(0),
        StrEq("opened\n"
              "[1 qt.qpa.plugin qtfile.cpp:7 QtFunction()] Could not load the Qt platform plugin "
              "\"wayland\" in \"\" even though it was found.\n"
              "[1 default qtfile.cpp:7 QtFunction()] QStandardPaths: XDG_RUNTIME_DIR not set\n"
              "[1 qt.qpa.xcb qtfile.cpp:7 QtFunction()] after\n"));
}

TEST_F(DisplayConnectionDeathTest, AnotherFatalMessageWhileOpeningComesAfterWhatLedToIt) {
    EXPECT_EXIT(
        {
            Watch();
            Warn("qt.qpa.xcb", "held");
            QMessageLogger("qtfile.cpp", 9, "QtFunction()").fatal("something else");
        },
        testing::ExitedWithCode(3),
        StrEq("[1 qt.qpa.xcb qtfile.cpp:7 QtFunction()] held\n"
              "[3 default qtfile.cpp:9 QtFunction()] something else\n"));
}

TEST_F(DisplayConnectionDeathTest, NoPlatformToStartOnIsOneLineNamingWhatFailedAndStatusOne) {
    using Said = std::vector<std::pair<const char*, const char*>>;
    const struct {
        const char* what;
        const char* waylandDisplay;
        Said said;
        std::string line;
    } cases[] = {
        {"an X display with nothing behind it",
         nullptr,
         {{"qt.qpa.xcb", "could not connect to display :59"},
          {"qt.qpa.plugin",
           "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."}},
         "prog: cannot open the X display :59\n"},
        {"a Wayland display that names no compositor",
         "nothing",
         {{"default", "Failed to create wl_display (No such file or directory)"},
          {"qt.qpa.plugin",
           "Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found."}},
         "prog: cannot open the Wayland display nothing\n"},
        {"Wayland, then X with no DISPLAY",
         nullptr,
         {{"default", "Failed to create wl_display (No such file or directory)"},
          {"qt.qpa.plugin",
           "Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found."},
          {"default", "QStandardPaths: XDG_RUNTIME_DIR not set"},
          {"qt.qpa.xcb", "could not connect to display "},
          {"qt.qpa.plugin",
           "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."}},
         "prog: cannot open the Wayland display wayland-0 or an X display (DISPLAY is not set)\n"},
        {"a platform Qt does not have",
         nullptr,
         {{"qt.qpa.plugin", "Could not find the Qt platform plugin \"nonsense\" in \"\""}},
         "prog: Qt has no platform named \"nonsense\"; its platforms are minimal, offscreen, "
         "wayland, xcb\n"},
        {"a platform that fails for another reason",
         nullptr,
         {{"qt.qpa.plugin",
           "Could not load the Qt platform plugin \"eglfs\" in \"\" even though it was found."}},
         "prog: cannot open Qt's eglfs platform\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                if (c.waylandDisplay != nullptr) {
                    setenv("WAYLAND_DISPLAY", c.waylandDisplay, 1);
                } else {
                    unsetenv("WAYLAND_DISPLAY");
                }
                Watch();
                for (const auto& [category, text] : c.said) {
                    Warn(category, text);
                }
                QMessageLogger().fatal("%s", kNoPlatformFatal);
            },
            testing::ExitedWithCode(1), StrEq(c.line))
            << c.what;
    }
}

// Qt's xcb plugin says the first from the event loop; its Wayland plugin the others from its
// event thread, or from the event loop if that sees it first.
TEST_F(DisplayConnectionDeathTest, ALossOnEitherThreadEndsThroughTheCallbackOnTheMainThread) {
    const struct {
        const char* said;
        bool onTheMainThread;
    } cases[] = {
        {"The X11 connection broke (error 1). Did the X11 server die?", true},
        {"The Wayland connection broke. Did the Wayland compositor die?", false},
        {"The Wayland connection broke. Did the Wayland compositor die?", true},
        {"The Wayland connection experienced a fatal error: Protocol error", false},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                Watch();
                DisplayOpened();
                const std::thread::id mainThread = std::this_thread::get_id();
                InstallDisplayLost([mainThread] {
                    // Another thread's messages go nowhere now.
                    std::thread([] { Warn("default", "from a thread during the end"); }).join();
                    std::fputs(std::this_thread::get_id() == mainThread
                                   ? "ended on the main thread\n"
                                   : "ended elsewhere\n",
                               stderr);
                });
                if (c.onTheMainThread) {
                    Warn("default", c.said);
                    QtWouldEnd(98);
                }
                std::thread([said = c.said] {
                    Warn("default", said);
                    QtWouldEnd(99);
                }).detach();
                QTimer::singleShot(std::chrono::seconds(10), [] { QtWouldEnd(97); });
                QCoreApplication::exec();
                QtWouldEnd(96);
            },
            testing::ExitedWithCode(1), StrEq(kLostLine + "ended on the main thread\n"))
            << c.said;
    }
}

// Said again inside the end that the event loop took up: Qt's own end must not cut it short, nor
// the end run twice.
TEST_F(DisplayConnectionDeathTest, ALossSaidAgainDuringTheEndEndsTheProcessAtOnce) {
    EXPECT_EXIT(
        {
            Watch();
            DisplayOpened();
            InstallDisplayLost([] {
                std::fputs("ending\n", stderr);
                Warn("default", "The Wayland connection broke. Did the Wayland compositor die?");
                std::fputs("returned into the end\n", stderr);
            });
            std::thread([] {
                Warn("default", "The Wayland connection broke. Did the Wayland compositor die?");
                QtWouldEnd(99);
            }).detach();
            QTimer::singleShot(std::chrono::seconds(10), [] { QtWouldEnd(97); });
            QCoreApplication::exec();
            QtWouldEnd(96);
        },
        testing::ExitedWithCode(1), StrEq(kLostLine + "ending\n"));
}

// The design's bound holds even when the main thread never gets to the end.
TEST_F(DisplayConnectionDeathTest, AMainThreadThatDoesNotBeginTheEndDoesNotKeepTheProcess) {
    EXPECT_EXIT(
        {
            Watch();
            DisplayOpened();
            InstallDisplayLost([] { std::fputs("ended by the callback\n", stderr); });
            std::thread([] {
                Warn("default", "The Wayland connection broke. Did the Wayland compositor die?");
                QtWouldEnd(99);
            }).detach();
            std::this_thread::sleep_for(std::chrono::seconds(30));
            QtWouldEnd(97);
        },
        testing::ExitedWithCode(1), StrEq(kLostLine));
}

TEST_F(DisplayConnectionDeathTest, ALossBeforeTheDisplayIsOpenIsTheLineAndStatusOne) {
    EXPECT_EXIT(
        {
            Watch();
            InstallDisplayLost([] { std::fputs("callback\n", stderr); });
            Warn("default", "The Wayland connection broke. Did the Wayland compositor die?");
            QtWouldEnd(98);
        },
        testing::ExitedWithCode(1), StrEq(kLostLine));
}

}  // namespace
