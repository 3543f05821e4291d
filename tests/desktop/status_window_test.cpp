// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's status window on a real X server, opened from the tray menu as a user
// would, with some services answering, one refused and two not selected; judged from the
// screen, from the X server and from the servers' side.
#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/desktop/tethrin_on_desktop.h"
#include "tests/support/odd_servers.h"
#include "tests/support/per_service.h"

namespace {

using namespace std::chrono_literals;

constexpr int kStatusCommand = 1;
constexpr int kIconSize = 32;  // an icon static takes its icon's size

// The template: 232 by 190 dialog units, the six status icons at x 17 and these tops.
constexpr int kWidthUnits = 232;
constexpr int kHeightUnits = 190;
constexpr int kIconLeftUnits = 17;
constexpr auto kIconTopUnits = PerService<int>({42, 63, 85, 107, 128, 149});

int MulDiv(int number, int numerator, int denominator) {
    return (number * numerator + denominator / 2) / denominator;
}

enum class Look { Connected, Error, NotSelected };

const char* Name(Look look) {
    switch (look) {
        case Look::Connected:
            return "connected";
        case Look::Error:
            return "error";
        case Look::NotSelected:
            return "not selected";
    }
    return "?";
}

// Green front lights, red ones, or the wall jack with its yellow plug and no lights.
bool Shows(const LightColours& c, Look look) {
    switch (look) {
        case Look::Connected:
            return c.green > 0 && c.red == 0;
        case Look::Error:
            return c.red > 0 && c.green == 0;
        case Look::NotSelected:
            return c.yellow > 0 && c.green + c.red == 0;
    }
    return false;
}

std::vector<std::string> PickCommand(int n) {
    std::vector<std::string> keys(static_cast<std::size_t>(n), "Down");
    keys.push_back("Return");
    return keys;
}

class StatusWindowOnX : public TethrinOnDesktop {
protected:
    void SetUp() override { StartDesktop(DesktopSession::Tray::XEmbed); }

    std::optional<XWindow> OpenStatus(const XWindow& icon) {
        X().Click(icon.frame.center() + QPoint(2, 3), 3);
        if (!X().WaitForPopup(Pid(), kEventLimit)) {
            return std::nullopt;
        }
        X().TypeKeys(PickCommand(kStatusCommand));
        return X().WaitForWindow(Pid(), "Tethrin", kEventLimit);
    }

    // The lines as the picture shows them, once all six are as expected (a first result may
    // still be on its way), or as they were last after a few seconds.
    void ExpectRowsLook(QRect client, const std::array<Look, kTagServiceCount>& expected) {
        const int unitX = MulDiv(client.width(), 4, kWidthUnits);
        const int unitY = MulDiv(client.height(), 8, kHeightUnits);
        LightColours rows[kTagServiceCount];
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        bool all = false;
        while (!all && std::chrono::steady_clock::now() < deadline) {
            const QImage screen = X().Screenshot("status_window");
            all = true;
            for (int row = 0; row < kTagServiceCount; ++row) {
                const QRect place(client.x() + MulDiv(kIconLeftUnits, unitX, 4),
                                  client.y() + MulDiv(kIconTopUnits[row], unitY, 8), kIconSize,
                                  kIconSize);
                rows[row] = CountLightColours(screen, place);
                all = all && Shows(rows[row], expected[row]);
            }
        }
        for (int row = 0; row < kTagServiceCount; ++row) {
            EXPECT_TRUE(Shows(rows[row], expected[row]))
                << "row " << row << " should look " << Name(expected[row]) << ": " << rows[row];
        }
    }
};

TEST_F(StatusWindowOnX, StatusShowsEachServiceEscapeHidesItAndTheProbesGoOn) {
    Serve("echo", EchoPayload);
    Serve("discard", [](ServerSide& side) { side.ReadUntilEnd(); });
    Serve("daytime", [](ServerSide& side) {
        side.Send("Fri Dec 18 15:00:00 2026\r\n");
        side.CloseSending();
    });
    // FTP: nothing listens, so it is refused. Telnet and SMTP are not selected.
    StartTethrin(
        "[Properties]\nDefault Host=127.0.0.1\nInterval=2\nAutomatic=1\n"
        "[Advanced]\nEcho=1\nDiscard=1\nFTP=1\nTelnet=0\nSMTP=0\nTime Server=1\n");
    const std::optional<XWindow> icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value());
    for (const char* service : {"echo", "discard", "daytime"}) {
        ASSERT_FALSE(Server(service).Finished(1, kEventLimit).empty()) << service;
    }
    const std::optional<XWindow> window = OpenStatus(*icon);
    ASSERT_TRUE(window.has_value());
    const QRect client = window->frame;
    // The base units the window was laid out with, from its size; they must give it exactly.
    const int unitX = MulDiv(client.width(), 4, kWidthUnits);
    const int unitY = MulDiv(client.height(), 8, kHeightUnits);
    EXPECT_EQ(MulDiv(kWidthUnits, unitX, 4), client.width());
    EXPECT_EQ(MulDiv(kHeightUnits, unitY, 8), client.height());
    // An 8-point font at 96 dots per inch: about 6 by 13 pixels.
    EXPECT_GE(unitX, 5);
    EXPECT_LE(unitX, 9);
    EXPECT_GE(unitY, 11);
    EXPECT_LE(unitY, 18);

    const auto expected = PerService<Look>({Look::Connected, Look::Connected, Look::Error,
                                            Look::NotSelected, Look::NotSelected, Look::Connected});
    ExpectRowsLook(client, expected);

    const std::size_t beforeEscape = Server("echo").Accepted();
    X().PressKey(*window, "Escape");
    EXPECT_TRUE(X().WaitForNoWindow(Pid(), "Tethrin", kEventLimit)) << "still mapped";
    EXPECT_TRUE(X().TrayIconOf(Pid()).has_value());

    // A second press on the icon within the double-click time would be taken as a double click.
    std::this_thread::sleep_for(600ms);
    const std::optional<XWindow> again = OpenStatus(*icon);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->frame.size(), client.size());
    // Two more passes of the 2 s interval: the probes never paused.
    EXPECT_GE(Server("echo").Finished(beforeEscape + 2, kEventLimit).size(), beforeEscape + 2);
    EXPECT_FALSE(m_program->WaitForExit(0ms).has_value());
}

// A server that answers oddly, alone selected, and what the program makes of it: the line's
// picture follows the error code alone, the tray's look whether the conversation completed. A
// reply other than the expected one is no error, so its line looks connected while the tray,
// with nothing else completed, shows no service.
struct OddServer {
    const char* service;
    const char* key;
    LoopbackServer::Script script;
    Look line;
    bool completed;
};

std::ostream& operator<<(std::ostream& out, const OddServer& odd) {
    return out << odd.service;
}

const auto kOddServers = PerService<OddServer>({
    {"echo", "Echo", EchoInUpperCase, Look::Connected, false},
    {"discard", "Discard", ResetAfterReading, Look::Connected, true},
    {"ftp", "FTP", BusyGreeting, Look::Connected, false},
    {"telnet", "Telnet", NegotiateOptions, Look::Connected, true},
    {"smtp", "SMTP", MultiLineGreeting, Look::Connected, true},
    {"daytime", "Time Server", LongDaytime, Look::Connected, true},
});
constexpr auto kSelectionKeys =
    PerService<const char*>({"Echo", "Discard", "FTP", "Telnet", "SMTP", "Time Server"});

class OddServerOnX : public StatusWindowOnX, public testing::WithParamInterface<OddServer> {};

TEST_P(OddServerOnX, TheStatusLineShowsTheErrorCodeAndTheTrayWhetherItCompleted) {
    const OddServer& odd = GetParam();
    Serve(odd.service, odd.script);
    std::string profile =
        "[Properties]\nDefault Host=127.0.0.1\nInterval=3600\nAutomatic=1\n[Advanced]\n";
    std::array<Look, kTagServiceCount> expected{};
    for (int row = 0; row < kTagServiceCount; ++row) {
        const bool selected = std::string_view(kSelectionKeys[row]) == odd.key;
        profile += std::string(kSelectionKeys[row]) + (selected ? "=1\n" : "=0\n");
        expected[row] = selected ? odd.line : Look::NotSelected;
    }
    StartTethrin(profile);
    const std::optional<XWindow> icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value());
    ASSERT_EQ(Server(odd.service).Finished(1, kEventLimit).size(), 1u);

    const std::optional<XWindow> window = OpenStatus(*icon);
    ASSERT_TRUE(window.has_value());
    // The line changes in the same handling of the result as the tray: once it shows the
    // result, the tray has its look for good (the next pass is an hour away).
    ExpectRowsLook(window->frame, expected);
    X().PressKey(*window, "Escape");
    ASSERT_TRUE(X().WaitForNoWindow(Pid(), "Tethrin", kEventLimit));

    const Look tray = odd.completed ? Look::Connected : Look::Error;
    const LightColours colours = WaitForIconColours(
        *icon, [&](const LightColours& c) { return Shows(c, tray) && c.yellow == 0; });
    EXPECT_TRUE(Shows(colours, tray) && colours.yellow == 0)
        << "the tray should show " << (odd.completed ? "connected" : "no service") << ": "
        << colours;
    EXPECT_EQ(Server(odd.service).Accepted(), 1u);
}

std::string ServiceName(const testing::TestParamInfo<OddServer>& odd) {
    return odd.param.service;
}

INSTANTIATE_TEST_SUITE_P(EachService, OddServerOnX, testing::ValuesIn(kOddServers), ServiceName);

}  // namespace
