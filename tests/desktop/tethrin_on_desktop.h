// SPDX-License-Identifier: GPL-3.0-or-later
// The real tethrin binary in a desktop session of the test's own, with servers on the services'
// real ports of 127.0.0.1 where the test wants them, judged from the servers' side, from the X
// server's and from the session bus.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/desktop_session.h"
#include "tests/support/loopback_server.h"

// How many pixels of a picture are in each of the colours the front lights take.
struct LightColours {
    int green = 0;
    int red = 0;
    int yellow = 0;
};
LightColours CountLightColours(const QImage& image, QRect area);
std::ostream& operator<<(std::ostream& out, const LightColours& colours);

// The rows of a menu as drawn: 'T' for each band of text (an entry, with its mnemonic's
// underline), 'S' for each separator line, top to bottom.
std::string MenuRows(const QImage& screen, QRect menu);

class TethrinOnDesktop : public testing::Test {
protected:
    void TearDown() override;

    void StartDesktop(DesktopSession::Tray tray,
                      DesktopSession::Display display = DesktopSession::Display::X,
                      XDesktop::WindowManager windowManager = XDesktop::WindowManager::None,
                      QSize screen = QSize(800, 600));
    // A server on the service's real port, one thread per connection.
    void Serve(const char* service, LoopbackServer::Script script);
    LoopbackServer& Server(const char* service) { return *m_servers.at(service); }
    // With the `environment` entries (NAME=value) on top of the session's.
    void StartTethrin(const std::string& profile, const std::vector<std::string>& environment = {});

    // The icon in trayer, once it is there.
    std::optional<XWindow> WaitForIcon();
    // The colours of the icon on the screen, once `wanted` holds of them (or as they were last
    // when it did not within a few seconds).
    template <typename Wanted>
    LightColours WaitForIconColours(const XWindow& icon, Wanted wanted);

    // The program's menu windows on the screen now.
    int MenusShown();
    // Opens the tray menu with a right press on the icon; the one menu window, if it came.
    std::optional<XWindow> OpenMenu(const XWindow& icon, QPoint* pressedAt);

    // The item registered with the watcher, and a client for it.
    std::optional<StatusNotifierItemClient> WaitForItem();
    // The item's tooltip once it reads `wanted`, or as it last read within a few seconds.
    static std::string WaitForToolTip(const StatusNotifierItemClient& item,
                                      const std::string& wanted);

    // How long since StartTethrin launched the program: what it does as it starts (the first
    // pass of the Automatic mode) is done within as long again, on this machine under this load.
    std::chrono::steady_clock::duration SinceLaunch() const;

    // After a stop the desktop has shown: the service's conversations under way run to their
    // end, then the server is watched for one and a half of the interval between `pass` and
    // `next`, two of the program's passes before the stop. How many it had accepted at the stop,
    // and how many by the end of the watch.
    struct AfterStop {
        std::size_t atStop = 0;
        std::size_t later = 0;
    };
    AfterStop WatchAfterStop(const char* service, const ServerRecord& pass,
                             const ServerRecord& next);

    // Waits for the end and expects status 0.
    void ExpectExitsWithStatusZero();

    XDesktop& X() { return m_desktop->X(); }
    pid_t Pid() const { return m_program->Pid(); }

    std::unique_ptr<DesktopSession> m_desktop;
    std::string m_configHome;
    std::map<std::string, std::unique_ptr<LoopbackServer>> m_servers;
    std::unique_ptr<ProgramProcess> m_program;
    std::chrono::steady_clock::time_point m_launched;
};

template <typename Wanted>
LightColours TethrinOnDesktop::WaitForIconColours(const XWindow& icon, Wanted wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    LightColours colours;
    do {
        colours = CountLightColours(X().Screenshot("icon"), icon.frame);
        if (wanted(colours)) {
            break;
        }
    } while (std::chrono::steady_clock::now() < deadline);
    return colours;
}

// The keys that pick the n-th command of an open menu (separators are passed over).
std::vector<std::string> PickCommand(int n);

// The profile of a test: Echo alone against 127.0.0.1.
std::string EchoProfile(int interval, bool automatic);
