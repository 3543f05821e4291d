// SPDX-License-Identifier: GPL-3.0-or-later
// The History window of the real program on a laptop's X screen (1280x800) with all six
// services and two days of history in the file the program finds at its start, opened from the
// status window's context menu as a user would: judged from the screen and read over AT-SPI as
// a screen reader reads it, in the desktop's light palette and in a dark one (a KDE colour
// scheme). With TETHRIN_HISTORY_PICTURES naming a folder, the window is kept there for a day and
// a year in each palette; with TETHRIN_HELP_PICTURES, the help page's picture (light, a day); with
// TETHRIN_ATSPI_TREE naming a file, the window's tree as a screen reader reads it.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "history/chart_colours.h"
#include "tests/desktop/tethrin_on_desktop.h"
#include "tests/support/accessibility_bus.h"
#include "tests/support/file_text.h"
#include "tests/support/per_service.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

constexpr int kStatusCommand = 1;
// Move, Close, About, History: the fourth entry of the status window's context menu.
constexpr int kHistoryCommand = 4;
const QSize kLaptop(1280, 800);
constexpr auto kServices =
    PerService<const char*>({"Echo", "Discard", "FTP", "Telnet", "SMTP", "Time Server"});
constexpr auto kFileNames =
    PerService<const char*>({"echo", "discard", "ftp", "telnet", "smtp", "daytime"});
// Breeze Dark's colours, as KDE keeps them for its programs.
constexpr const char* kDarkScheme =
    "[Colors:Button]\nBackgroundNormal=49,54,59\nForegroundNormal=252,252,252\n"
    "[Colors:Selection]\nBackgroundNormal=61,174,233\nForegroundNormal=252,252,252\n"
    "[Colors:Tooltip]\nBackgroundNormal=49,54,59\nForegroundNormal=252,252,252\n"
    "[Colors:View]\nBackgroundNormal=27,30,32\nForegroundNormal=252,252,252\n"
    "[Colors:Window]\nBackgroundNormal=42,46,50\nForegroundNormal=252,252,252\n";

std::string Minute(system_clock::time_point at) {
    const std::time_t seconds = system_clock::to_time_t(floor<minutes>(at));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:00Z", &utc);
    return text;
}

// Two days of every service as a user's history would hold them: times that wander, a
// half-hour outage of FTP, and now and then a minute in which a service did not answer.
std::string TwoDays() {
    std::string text = "minute,service,conversations,failures,min_ms,avg_ms,max_ms,last_error\n";
    const auto now = system_clock::now();
    for (int ago = 2 * 24 * 60; ago >= 1; --ago) {
        const std::string minute = Minute(now - minutes(ago));
        for (std::size_t service = 0; service < std::size(kFileNames); ++service) {
            const bool failed = (service == 2 && ago > 300 && ago <= 330) ||
                                (ago * 7 + static_cast<int>(service) * 13) % 641 == 0;
            if (failed) {
                text += minute + "," + kFileNames[service] + ",1,1,,,,10060\n";
                continue;
            }
            const double ms = 12 + 6 * static_cast<double>(service) +
                              5 * std::sin(ago / (40.0 + static_cast<double>(service) * 9));
            char row[128];
            std::snprintf(row, sizeof row, ",%s,1,0,%.3f,%.3f,%.3f,0\n", kFileNames[service], ms,
                          ms, ms);
            text += minute + row;
        }
    }
    return text;
}

bool Reddish(QColor colour) {
    return colour.red() > colour.green() + 80 && colour.red() > colour.blue() + 80;
}

// The pixel colours of the picture, by how often each is there.
std::map<QRgb, int> Colours(const QImage& image) {
    std::map<QRgb, int> counted;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counted[image.pixel(x, y)];
        }
    }
    return counted;
}

const AccessibleNode* Window(const AccessibleNode& application, const char* name) {
    for (const AccessibleNode& window : application.children) {
        if (window.name == QLatin1String(name)) {
            return &window;
        }
    }
    return nullptr;
}

std::vector<const AccessibleNode*> Charts(const AccessibleNode& window) {
    return FindNodes(window, [](const AccessibleNode& node) { return node.role == "chart"; });
}

struct Palette {
    const char* name;
    const char* scheme;  // a KDE colour scheme, or none: the toolkit's own light palette
    QColor plot;         // the colour behind the charts' lines
};

class HistoryOnX : public TethrinOnDesktop, public testing::WithParamInterface<Palette> {
protected:
    void SetUp() override {
        StartDesktop(DesktopSession::Tray::XEmbed, DesktopSession::Display::X,
                     XDesktop::WindowManager::None, kLaptop);
        m_accessibility = std::make_unique<AccessibilityBus>(*m_desktop);
        const std::string folder = m_configHome + "/.local/state/tethrin";
        std::filesystem::create_directories(folder);
        WriteWholeFile(folder + "/history.csv", TwoDays());
        std::vector<std::string> environment = AccessibilityBus::ProgramEnvironment();
        if (GetParam().scheme != nullptr) {
            WriteWholeFile(m_configHome + "/kdeglobals", GetParam().scheme);
            environment.insert(environment.end(),
                               {"QT_QPA_PLATFORMTHEME=kde", "KDE_SESSION_VERSION=5"});
        }
        // Not started: the charts show the file's history alone.
        StartTethrin(
            "[Properties]\nDefault Host=127.0.0.1\nInterval=60\nAutomatic=0\n"
            "[Advanced]\nEcho=1\nDiscard=1\nFTP=1\nTelnet=1\nSMTP=1\nTime Server=1\n",
            environment);
    }
    void TearDown() override {
        if (m_program) {
            m_program->Signal(SIGTERM);
            m_program->WaitForExit(5s);
        }
        m_accessibility.reset();
        TethrinOnDesktop::TearDown();
    }

    // The History window, opened from the status window's context menu (the status window
    // first, from the tray's menu).
    std::optional<XWindow> OpenHistory() {
        if (!m_status) {
            const std::optional<XWindow> icon = WaitForIcon();
            if (!icon) {
                return std::nullopt;
            }
            X().Click(icon->frame.center() + QPoint(2, 3), 3);
            if (!X().WaitForPopup(Pid(), kEventLimit)) {
                return std::nullopt;
            }
            X().TypeKeys(PickCommand(kStatusCommand));
            m_status = X().WaitForWindow(Pid(), "Tethrin", kEventLimit);
            if (!m_status) {
                return std::nullopt;
            }
        }
        X().Click(m_status->frame.center() + QPoint(0, m_status->frame.height() / 3), 3);
        if (!X().WaitForPopup(Pid(), kEventLimit)) {
            return std::nullopt;
        }
        X().TypeKeys(PickCommand(kHistoryCommand));
        return X().WaitForWindow(Pid(), "Tethrin History", kEventLimit);
    }

    // The tree once the window's six charts describe the span that starts so.
    std::optional<AccessibleNode> WaitForCharts(const QString& span) {
        return m_accessibility->WaitForTree(
            Pid(),
            [&](const AccessibleNode& application) {
                const AccessibleNode* window = Window(application, "Tethrin History");
                if (window == nullptr) {
                    return false;
                }
                const auto charts = Charts(*window);
                return charts.size() == std::size(kServices) &&
                       std::all_of(charts.begin(), charts.end(), [&](const AccessibleNode* chart) {
                           return chart->description.startsWith(span);
                       });
            },
            kEventLimit);
    }

    // The window as drawn, once its failures show.
    QImage Picture(const XWindow& window, const char* name) {
        QImage picture;
        const auto deadline = steady_clock::now() + kEventLimit;
        do {
            picture = X().Screenshot(name).copy(window.frame);
            const std::map<QRgb, int> colours = Colours(picture);
            if (std::any_of(colours.begin(), colours.end(),
                            [](const auto& colour) { return Reddish(colour.first); })) {
                break;
            }
            std::this_thread::sleep_for(50ms);
        } while (steady_clock::now() < deadline);
        if (const char* folder = std::getenv("TETHRIN_HISTORY_PICTURES")) {
            picture.save(QString::fromStdString(std::string(folder) + "/history-" +
                                                GetParam().name + "-" + name + ".png"));
        }
        return picture;
    }

    void ExpectReadableFailures(const QImage& picture, const char* span) {
        const std::map<QRgb, int> colours = Colours(picture);
        ASSERT_GT(colours.count(GetParam().plot.rgb()), 0u) << span << ": no plot drawn";
        // The band's own colour: the reddest colour that fills a good few pixels.
        int band = 0;
        for (const auto& [colour, count] : colours) {
            if (Reddish(QColor(colour)) && count >= 20 &&
                ContrastRatio(QColor(colour), GetParam().plot) >= kLeastContrast) {
                band += count;
            }
        }
        EXPECT_GT(band, 0) << span << ": no failure band that stands out from the plot";
    }

    std::unique_ptr<AccessibilityBus> m_accessibility;
    std::optional<XWindow> m_status;
};

TEST_P(HistoryOnX, SixChartsAreReadableByEyeAndByScreenReaderForADayAndAYear) {
    const std::optional<XWindow> history = OpenHistory();
    ASSERT_TRUE(history.has_value());
    EXPECT_LE(history->frame.bottom(), kLaptop.height());

    std::optional<AccessibleNode> tree = WaitForCharts("Last hour:");
    ASSERT_TRUE(tree.has_value());
    const AccessibleNode* window = Window(*tree, "Tethrin History");
    ASSERT_NE(window, nullptr) << Describe(*tree);
    EXPECT_TRUE(window->role == "dialog" || window->role == "frame") << window->role.toStdString();
    const auto charts = Charts(*window);
    ASSERT_EQ(charts.size(), std::size(kServices)) << Describe(*window);
    for (std::size_t i = 0; i < charts.size(); ++i) {
        EXPECT_EQ(charts[i]->name.toStdString(), kServices[i]);
        EXPECT_TRUE(charts[i]->description.contains(" available, average response time: "))
            << charts[i]->description.toStdString();
        EXPECT_GE(charts[i]->extents.height(), 80) << kServices[i];
    }
    if (const char* path = std::getenv("TETHRIN_ATSPI_TREE")) {
        std::ofstream(path) << Describe(*window);
    }

    // The span by the keyboard: the window opens with it in the focus.
    X().PressKeys(*history, {"Down"});
    ASSERT_TRUE(WaitForCharts("Last day:").has_value());
    const QImage day = Picture(*history, "day");
    ExpectReadableFailures(day, "day");
    if (const char* folder = std::getenv("TETHRIN_HELP_PICTURES");
        folder != nullptr && GetParam().scheme == nullptr) {
        EXPECT_TRUE(day.save(QString::fromStdString(std::string(folder) + "/history.png")));
    }
    X().PressKeys(*history, {"Down", "Down", "Down"});
    ASSERT_TRUE(WaitForCharts("Last year:").has_value());
    ExpectReadableFailures(Picture(*history, "year"), "year");

    // Tab into the first chart; End puts the marker on today, told to the screen reader and in
    // a tooltip.
    X().PressKeys(*history, {"Tab", "End"});
    const std::optional<AccessibleNode> marked = m_accessibility->WaitForTree(
        Pid(),
        [](const AccessibleNode& application) {
            const auto focused = FindNodes(application, [](const AccessibleNode& node) {
                return node.focused && node.role == "chart" &&
                       node.description.contains(": average response time: ");
            });
            return focused.size() == 1 && !focused[0]->description.contains(" available");
        },
        kEventLimit);
    ASSERT_TRUE(marked.has_value());
    const auto focused = FindNodes(
        *marked, [](const AccessibleNode& node) { return node.focused && node.role == "chart"; });
    ASSERT_EQ(focused.size(), 1u) << Describe(*marked);
    EXPECT_EQ(focused[0]->name.toStdString(), "Echo");
    EXPECT_TRUE(focused[0]->description.contains(", conversations: "))
        << focused[0]->description.toStdString();
    EXPECT_TRUE(X().WaitForPopup(Pid(), kEventLimit).has_value()) << "no tooltip";
}

TEST_P(HistoryOnX, EscapeAndControlWCloseTheWindow) {
    for (const char* key : {"Escape", "ctrl+w"}) {
        const std::optional<XWindow> history = OpenHistory();
        ASSERT_TRUE(history.has_value()) << key;
        ASSERT_TRUE(WaitForCharts("Last hour:").has_value()) << key;
        X().PressKey(*history, key);
        EXPECT_TRUE(X().WaitForNoWindow(Pid(), "Tethrin History", kEventLimit)) << key;
    }
    EXPECT_FALSE(m_program->WaitForExit(0ms).has_value());
}

INSTANTIATE_TEST_SUITE_P(Palettes, HistoryOnX,
                         testing::Values(Palette{"light", nullptr, QColor(Qt::white)},
                                         Palette{"dark", kDarkScheme, QColor(27, 30, 32)}),
                         [](const testing::TestParamInfo<Palette>& shown) {
                             return std::string(shown.param.name);
                         });

}  // namespace
