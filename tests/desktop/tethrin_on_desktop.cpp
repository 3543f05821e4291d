// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/desktop/tethrin_on_desktop.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The lights are drawn in pure colours, but scaled into the tray they blend with their dark
// frames: a colour counts where it dominates the pixel.
constexpr int kLit = 0x60;

}  // namespace

// Clipping first lets a caller pass an icon's frame that hangs over the picture's edge; with no
// overlap the loops do not run and all counts stay 0. QRect's bottom() and right() are the last
// pixels inside, hence the <=.
LightColours CountLightColours(const QImage& image, QRect area) {
    LightColours colours;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
            // The doubling is strict: at green 96 a red of 47 passes and one of 48 does not.
            colours.green += g >= kLit && g > 2 * r && g > 2 * b;
            colours.red += r >= kLit && r > 2 * g && r > 2 * b;
            // Yellow needs red and green near each other: 200, 180, 80 counts, since 160 < 180 and
            // the difference is 20. No pixel counts twice, as a green or red one has its two
            // strong channels at least 96 apart.
            colours.yellow +=
                r >= kLit && g >= kLit && 2 * b < std::min(r, g) && std::abs(r - g) < 0x40;
        }
    }
    return colours;
}
// Takes the commonest colour as the background, sorts each pixel line into a kind, merges equal
// neighbours into runs and writes one letter per run that is not blank.
std::string MenuRows(const QImage& screen, QRect menu) {
    // Inside the frame: the frame's own lines are not separators.
    const QRect inside = menu.adjusted(3, 3, -3, -3) & screen.rect();
    std::map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[screen.pixel(x, y)];
        }
    }
    // Looking up a colour that is not there adds it with count 0, which leaves the map's iterators
    // valid. On a tie the lower colour value stays.
    QRgb background = 0;
    for (const auto& [colour, count] : counts) {
        if (count > counts[background]) {
            background = colour;
        }
    }
    // Runs of lines of one kind: a separator, text, or nothing.
    struct Run {
        char kind;
        int first;
        int last;
    };
    std::vector<Run> runs;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        int dark = 0;
        std::map<QRgb, int> line;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            dark += std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 0x80;
            // Background pixels are left out, or a blank line would pass for a separator.
            if (pixel != background) {
                ++line[pixel];
            }
        }
        int longest = 0;
        for (const auto& [colour, count] : line) {
            longest = std::max(longest, count);
        }
        // Separator is tested before text because its line may be dark too. In a width of 100 it
        // takes 80 pixels of one colour, adjacent or not.
        const char kind = longest * 10 >= inside.width() * 8 ? 'S' : dark > 0 ? 'T' : ' ';
        if (runs.empty() || runs.back().kind != kind) {
            runs.push_back({kind, y, y});
        } else {
            runs.back().last = y;
        }
    }
    std::string rows;
    // Far enough above the picture that a thin first run is not taken for an underline.
    int textEnd = -100;  // the last line of the last text row
    for (const Run& run : runs) {
        // A mnemonic's underline, a thin line just below its text, belongs to the text's row.
        const bool underline =
            run.kind == 'T' && run.last - run.first < 2 && run.first - textEnd <= 3;
        if (run.kind != ' ' && !underline) {
            rows += run.kind;
        }
        if (run.kind == 'T') {
            textEnd = run.last;
        }
    }
    return rows;
}

std::ostream& operator<<(std::ostream& out, const LightColours& colours) {
    return out << "green " << colours.green << ", red " << colours.red << ", yellow "
               << colours.yellow;
}

// The first Down lands on the first command, so n = 4 gives four Downs and Return. n must not be
// negative: the cast would turn it into a huge size.
std::vector<std::string> PickCommand(int n) {
    std::vector<std::string> keys(static_cast<std::size_t>(n), "Down");
    keys.push_back("Return");
    return keys;
}

std::string EchoProfile(int interval, bool automatic) {
    return "[Properties]\nDefault Host=127.0.0.1\nInterval=" + std::to_string(interval) +
           "\nAutomatic=" + (automatic ? "1" : "0") + "\n[Advanced]\nEcho=1\n";
}

// The program's error output has to be read before the program is let go. There is no program when
// a test failed before launching it.
void TethrinOnDesktop::TearDown() {
    if (HasFailure() && m_program) {
        std::fprintf(stderr, "tethrin's standard error:\n%s\n", m_program->StandardError().c_str());
    }
    // The program goes first, while its servers and desktop still stand, and the desktop it was
    // launched in goes last.
    m_program.reset();
    m_servers.clear();
    m_desktop.reset();
}

// Has to come before StartTethrin, which writes the profile into the folder made here.
void TethrinOnDesktop::StartDesktop(DesktopSession::Tray tray, DesktopSession::Display display,
                                    XDesktop::WindowManager windowManager, QSize screen) {
    m_desktop = std::make_unique<DesktopSession>(tray, display, windowManager, screen);
    m_configHome = m_desktop->Folder() + "/tethrin";
    std::filesystem::create_directory(m_configHome);
}

// The assertion leaves only this function: the test runs on, and Server() then throws for the
// missing entry.
void TethrinOnDesktop::Serve(const char* service, LoopbackServer::Script script) {
    const std::uint16_t port = ServicePort(service);
    ASSERT_NE(port, 0) << "no " << service << " in the service database";
    m_servers[service] =
        std::make_unique<LoopbackServer>(std::move(script), LoopbackServer::Options{port, true});
}

void TethrinOnDesktop::StartTethrin(const std::string& profile,
                                    const std::vector<std::string>& environment) {
    WriteWholeFile(m_configHome + "/tethrin.INI", profile);
    // Taken before the launch, so SinceLaunch() includes the time the launch itself takes.
    m_launched = std::chrono::steady_clock::now();
    m_program = m_desktop->Launch(TETHRIN_PROGRAM, m_configHome, {}, environment);
}

std::chrono::steady_clock::duration TethrinOnDesktop::SinceLaunch() const {
    return std::chrono::steady_clock::now() - m_launched;
}

// With passes 2 s apart the watch lasts 3 s, long enough for a pass that was still to come. Equal
// counts mean the service stayed stopped.
TethrinOnDesktop::AfterStop TethrinOnDesktop::WatchAfterStop(const char* service,
                                                             const ServerRecord& pass,
                                                             const ServerRecord& next) {
    LoopbackServer& server = Server(service);
    AfterStop after;
    // Read before the wait, so a connection accepted while the old ones run out shows up in the
    // later count.
    after.atStop = server.Accepted();
    EXPECT_EQ(server.Finished(after.atStop, kEventLimit).size(), after.atStop)
        << "a conversation under way at the stop did not end";
    std::this_thread::sleep_for((next.accepted - pass.accepted) * 3 / 2);
    after.later = server.Accepted();
    return after;
}

std::optional<XWindow> TethrinOnDesktop::WaitForIcon() {
    return X().WaitForTrayIcon(Pid(), 10s);
}

int TethrinOnDesktop::MenusShown() {
    int menus = 0;
    for (const XWindow& window : X().TopLevelWindowsOf(Pid())) {
        menus += window.popup ? 1 : 0;
    }
    return menus;
}

// Button 3 is the right one. The point pressed is handed back even when no menu comes.
std::optional<XWindow> TethrinOnDesktop::OpenMenu(const XWindow& icon, QPoint* pressedAt) {
    *pressedAt = icon.frame.center() + QPoint(2, 3);
    X().Click(*pressedAt, 3);
    return X().WaitForPopup(Pid(), 5s);
}

std::optional<StatusNotifierItemClient> TethrinOnDesktop::WaitForItem() {
    const std::optional<StatusNotifierItemAddress> item = m_desktop->Watcher()->WaitForItem(10s);
    if (!item) {
        return std::nullopt;
    }
    return StatusNotifierItemClient(m_desktop->Watcher()->Connection(), *item);
}

// A failed read counts as an empty tip and is tried again. The last text is returned instead of
// asserted on, so the caller's comparison can print it.
std::string TethrinOnDesktop::WaitForToolTip(const StatusNotifierItemClient& item,
                                             const std::string& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    std::string tip;
    do {
        const std::optional<ItemToolTip> read = item.ToolTip();
        tip = read ? read->title.toStdString() : std::string();
        if (tip == wanted) {
            break;
        }
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return tip;
}

// The status is the raw wait status, so an end by signal fails here too. The assertion guards the
// dereference below it.
void TethrinOnDesktop::ExpectExitsWithStatusZero() {
    const std::optional<int> status = m_program->WaitForExit(5s);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
}
