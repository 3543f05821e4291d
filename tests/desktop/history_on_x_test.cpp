// SPDX-License-Identifier: GPL-3.0-or-later
// The History window of the real program on a real X server, opened from the status window's
// context menu as a user would, over a history file the program finds at its start: judged from
// the screen.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/desktop/tethrin_on_desktop.h"
#include "tests/support/file_text.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

constexpr int kStatusCommand = 1;
// Move, Close, About, History: the fourth entry of the status window's context menu.
constexpr int kHistoryCommand = 4;
constexpr int kFailedAgo[] = {12, 13, 14, 38};

std::string Minute(system_clock::time_point at) {
    const std::time_t seconds = system_clock::to_time_t(floor<minutes>(at));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:00Z", &utc);
    return text;
}

// The last two hours of echo and ftp as a user's history would hold them, with a few minutes in
// which the host did not answer.
std::string TwoHours() {
    std::string text = "minute,service,conversations,failures,min_ms,avg_ms,max_ms,last_error\n";
    const auto now = system_clock::now();
    for (int ago = 120; ago >= 1; --ago) {
        const std::string minute = Minute(now - minutes(ago));
        const bool failed =
            std::find(std::begin(kFailedAgo), std::end(kFailedAgo), ago) != std::end(kFailedAgo);
        for (const char* service : {"echo", "ftp"}) {
            if (failed) {
                text += minute + "," + service + ",1,1,,,,10060\n";
                continue;
            }
            const double ms = (service[0] == 'e' ? 24 : 41) + 9 * std::sin(ago / 7.0);
            char row[128];
            std::snprintf(row, sizeof row, ",%s,1,0,%.3f,%.3f,%.3f,0\n", service, ms, ms, ms);
            text += minute + row;
        }
    }
    return text;
}

int RedPixels(const QImage& image) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
        }
    }
    return red;
}

class HistoryOnX : public TethrinOnDesktop {
protected:
    void SetUp() override { StartDesktop(DesktopSession::Tray::XEmbed); }
};

TEST_F(HistoryOnX, TheStatusWindowsContextMenuOpensTheHistoryOfTheSelectedServices) {
    Serve("echo", EchoPayload);
    Serve("ftp", [](ServerSide& side) {
        side.Send("220 ready\r\n");
        side.Read(kProbePayload.size());
    });
    const std::string folder = m_configHome + "/.local/state/tethrin";
    std::filesystem::create_directories(folder);
    WriteWholeFile(folder + "/history.csv", TwoHours());
    StartTethrin(
        "[Properties]\nDefault Host=127.0.0.1\nInterval=60\nAutomatic=1\n"
        "[Advanced]\nEcho=1\nFTP=1\n");
    const std::optional<XWindow> icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value());
    X().Click(icon->frame.center() + QPoint(2, 3), 3);
    ASSERT_TRUE(X().WaitForPopup(Pid(), kEventLimit));
    X().TypeKeys(PickCommand(kStatusCommand));
    const std::optional<XWindow> status = X().WaitForWindow(Pid(), "Tethrin", kEventLimit);
    ASSERT_TRUE(status.has_value());

    X().Click(status->frame.center() + QPoint(0, status->frame.height() / 3), 3);
    ASSERT_TRUE(X().WaitForPopup(Pid(), kEventLimit));
    X().TypeKeys(PickCommand(kHistoryCommand));
    const std::optional<XWindow> history = X().WaitForWindow(Pid(), "Tethrin History", kEventLimit);
    ASSERT_TRUE(history.has_value());

    // Drawn once its charts have their size; the file's failed minutes show in red.
    QImage picture;
    const auto deadline = steady_clock::now() + kEventLimit;
    do {
        std::this_thread::sleep_for(100ms);
        picture = X().Screenshot("history").copy(history->frame);
    } while (RedPixels(picture) == 0 && steady_clock::now() < deadline);
    EXPECT_GT(RedPixels(picture), 0);
    if (const char* pictures = std::getenv("TETHRIN_HELP_PICTURES")) {
        EXPECT_TRUE(picture.save(QString::fromStdString(std::string(pictures) + "/history.png")));
    }
    EXPECT_FALSE(m_program->WaitForExit(0ms).has_value());
}

}  // namespace
