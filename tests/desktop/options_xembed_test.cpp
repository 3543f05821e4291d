// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's Options sheet on an X server: reached through the tray menu, edited with the
// keyboard as a user would, and judged from the servers' side, from the settings file and from
// the screen. With TETHRIN_HELP_PICTURES naming a folder, the pictures of both pages are kept
// there for the help page (scripts/options-pictures.sh).
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "tests/desktop/tethrin_on_desktop.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kOptionsCommand = 2;
constexpr const char* kOldHost = "127.0.0.1";
constexpr const char* kNewHost = "127.0.0.2";

const std::string kProfile =
    "[Properties]\nDefault Host=127.0.0.1\nInterval=2\nAutomatic=1\n"
    "[Hosts]\nHost0=127.0.0.1\n"
    "[Advanced]\nEcho=1\nDiscard=0\nFTP=0\nTelnet=0\nSMTP=0\nTime Server=0\nAll Services=0\n";

// An FTP server's greeting; the probe reads its reply code.
void FtpGreeting(ServerSide& side) {
    side.Send("220 ready\r\n");
}

// Dark pixels: the text drawn on a page.
int DarkPixels(const QImage& picture) {
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            dark += std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 0x40;
        }
    }
    return dark;
}

class OptionsOnXEmbed : public TethrinOnDesktop {
protected:
    void SetUp() override { StartDesktop(DesktopSession::Tray::XEmbed); }

    void ServeAt(const char* address, const char* service, LoopbackServer::Script script) {
        const std::uint16_t port = ServicePort(service);
        ASSERT_NE(port, 0) << "no " << service << " in the service database";
        m_servers[Key(address, service)] = std::make_unique<LoopbackServer>(
            std::move(script), LoopbackServer::Options{port, true, address});
    }
    LoopbackServer& At(const char* address, const char* service) {
        return *m_servers.at(Key(address, service));
    }
    std::string ProfilePath() const { return m_configHome + "/tethrin.INI"; }

    // The sheet, opened with the tray menu's Options command.
    std::optional<XWindow> OpenOptions() {
        const std::optional<XWindow> icon = WaitForIcon();
        QPoint pressedAt;
        if (!icon || !OpenMenu(*icon, &pressedAt)) {
            return std::nullopt;
        }
        X().TypeKeys(PickCommand(kOptionsCommand));
        std::optional<XWindow> sheet = X().WaitForWindow(Pid(), "Options", kEventLimit);
        if (sheet) {
            // Off the sheet, so that nothing on it shows the pointer over it.
            X().MovePointer({sheet->frame.right() + 20, sheet->frame.bottom() + 20});
        }
        return sheet;
    }

    // The sheet as drawn, once two screenshots in a row show it alike and unlike `before`: the
    // keys typed before are handled and painted by then.
    QImage SteadyPicture(const XWindow& sheet, const QImage& before = {}) {
        const auto deadline = Clock::now() + 10s;
        QImage last;
        for (;;) {
            const QImage now = X().Screenshot("sheet").copy(sheet.frame);
            if (now == last && now != before) {
                return now;
            }
            if (Clock::now() >= deadline) {
                ADD_FAILURE() << "the sheet's picture did not settle";
                return now;
            }
            last = now;
            std::this_thread::sleep_for(50ms);
        }
    }

    static void KeepForHelp(const QImage& picture, const std::string& name) {
        if (const char* folder = std::getenv("TETHRIN_HELP_PICTURES")) {
            const QString path = QString::fromStdString(std::string(folder) + "/" + name + ".png");
            EXPECT_TRUE(picture.save(path)) << path.toStdString();
        }
    }

    // Host and interval typed over what the boxes held (the host box has the focus when the
    // sheet opens), then the keys.
    void Edit(const XWindow& sheet, const std::string& host, const std::string& interval,
              const std::vector<std::string>& then) {
        X().PressKeys(sheet, {"ctrl+a", "BackSpace"});
        if (!host.empty()) {
            X().TypeText(sheet, host);
        }
        X().PressKeys(sheet, {"Tab", "ctrl+a"});
        X().TypeText(sheet, interval);
        X().PressKeys(sheet, then);
    }
    // A user who moves to the other host, probes every second and adds FTP: Echo has the focus
    // when the Advanced page first shows.
    void EditEverything(const XWindow& sheet) {
        Edit(sheet, kNewHost, "1", {"ctrl+Tab", "Tab", "Tab", "space"});
    }

private:
    static std::string Key(const char* address, const char* service) {
        return std::string(service) + "@" + address;
    }
};

TEST_F(OptionsOnXEmbed, OkSendsThePassesAtOnceToTheNewHostWithFtpEverySecondAndStoresTheChoice) {
    for (const char* address : {kOldHost, kNewHost}) {
        ServeAt(address, "echo", EchoPayload);
        ServeAt(address, "ftp", FtpGreeting);
    }
    StartTethrin(kProfile);
    ASSERT_FALSE(At(kOldHost, "echo").Finished(1, kEventLimit).empty()) << "no pass at start";

    const std::optional<XWindow> sheet = OpenOptions();
    ASSERT_TRUE(sheet.has_value());
    const QImage properties = SteadyPicture(*sheet);
    EXPECT_EQ(properties.size(), sheet->frame.size());
    EXPECT_GT(DarkPixels(properties), 100) << "no text drawn";
    KeepForHelp(properties, "options-properties");

    EditEverything(*sheet);
    const QImage advanced = SteadyPicture(*sheet, properties);
    EXPECT_GT(DarkPixels(advanced), 100) << "no text drawn";
    KeepForHelp(advanced, "options-advanced");

    // Right after a pass of the old interval, so that none of it is under way during the OK.
    const std::size_t oldPasses = At(kOldHost, "echo").Finished(0, 0ms).size();
    ASSERT_GT(At(kOldHost, "echo").Finished(oldPasses + 1, kEventLimit).size(), oldPasses);
    const auto okPressed = Clock::now();
    X().PressKey(*sheet, "Return");
    ASSERT_TRUE(X().WaitForNoWindow(Pid(), "Options", kEventLimit));

    const std::vector<ServerRecord> ftp = At(kNewHost, "ftp").Finished(5, kEventLimit);
    ASSERT_GE(ftp.size(), 5u);
    const std::vector<ServerRecord> echo = At(kNewHost, "echo").Finished(5, kEventLimit);
    ASSERT_GE(echo.size(), 5u);
    const auto stored = LastWritten(ProfilePath());
    // The start timer's pass and four of the interval timer's.
    const auto meanGap = (ftp[4].accepted - ftp[0].accepted) / 4;
    // A pass begun by the start timer comes within a few milliseconds of the OK; one begun by
    // the interval timer, an interval after it, as long as the program's intervals last in this
    // run. The bound lies between, with room for a loaded machine.
    EXPECT_LT(ftp.front().accepted - stored, meanGap * 7 / 10);
    EXPECT_LT(echo.front().accepted - stored, meanGap * 7 / 10);
    EXPECT_GT(ftp.front().accepted, okPressed);
    EXPECT_GT(echo.front().accepted, okPressed);
    using std::chrono::duration_cast, std::chrono::microseconds;
    RecordProperty("first_pass_after_ok_us",
                   std::to_string(duration_cast<microseconds>(ftp[0].accepted - stored).count()));
    RecordProperty("mean_gap_us", std::to_string(duration_cast<microseconds>(meanGap).count()));
    EXPECT_GT(meanGap, 800ms);
    EXPECT_LT(meanGap, 1400ms);
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_GT(ftp[i].accepted - ftp[i - 1].accepted, 500ms) << "pass " << i;
    }
    for (const ServerRecord& record : At(kOldHost, "echo").Finished(0, 0ms)) {
        EXPECT_LT(record.accepted, okPressed) << "the old host probed after the OK";
    }
    EXPECT_EQ(At(kOldHost, "ftp").Accepted(), 0u);

    EXPECT_EQ(ReadWholeFile(ProfilePath()),
              "[Properties]\nDefault Host=127.0.0.2\nInterval=1\nAutomatic=1\n"
              "[Hosts]\nHost0=127.0.0.1\nHost1=127.0.0.2\n"
              "[Advanced]\nEcho=1\nDiscard=0\nFTP=1\nTelnet=0\nSMTP=0\nTime Server=0\n"
              "All Services=0\n");
}

// The Notifications page, reached and edited with the keyboard: the user's choice stored beside
// the other pages' keys, which stay as they were.
TEST_F(OptionsOnXEmbed, TheNotificationsPageStoresTheChoiceBesideTheOtherPages) {
    StartTethrin(kProfile);
    const std::optional<XWindow> sheet = OpenOptions();
    ASSERT_TRUE(sheet.has_value());
    const QImage properties = SteadyPicture(*sheet);
    X().PressKeys(*sheet, {"ctrl+Tab", "ctrl+Tab"});
    const QImage notifications = SteadyPicture(*sheet, properties);
    EXPECT_GT(DarkPixels(notifications), 100) << "no text drawn";
    KeepForHelp(notifications, "options-notifications");

    // "Tell me when the link goes down" has the focus; the count follows it.
    X().PressKeys(*sheet, {"Tab", "ctrl+a"});
    X().TypeText(*sheet, "5");
    X().PressKeys(*sheet, {"Tab", "space", "Tab", "space", "Return"});
    ASSERT_TRUE(X().WaitForNoWindow(Pid(), "Options", kEventLimit));

    EXPECT_EQ(ReadWholeFile(ProfilePath()),
              kProfile +
                  "\n[Notifications]\nLink Down=1\nFailed Checks=5\nLink Back=0\n"
                  "Each Service=1\n");
}

// A quit signal over the sheet, and over a message box of the sheet's over it.
struct Interruption {
    const char* name;
    std::string host;
    std::string interval;
    std::vector<std::string> then;
    bool messageBox;
};

void PrintTo(const Interruption& interruption, std::ostream* out) {
    *out << interruption.name;
}

class SigtermOverOptions : public OptionsOnXEmbed,
                           public testing::WithParamInterface<Interruption> {};

TEST_P(SigtermOverOptions, EndsTheProgramWithStatusZeroAndStoresNothing) {
    const Interruption& interruption = GetParam();
    StartTethrin(kProfile);
    const std::optional<XWindow> sheet = OpenOptions();
    ASSERT_TRUE(sheet.has_value());
    const QImage opened = SteadyPicture(*sheet);
    Edit(*sheet, interruption.host, interruption.interval, interruption.then);
    if (interruption.messageBox) {
        ASSERT_TRUE(X().WaitForWindow(Pid(), "Tethrin", kEventLimit).has_value());
    } else {
        SteadyPicture(*sheet, opened);
    }
    struct stat before {};
    ASSERT_EQ(::stat(ProfilePath().c_str(), &before), 0);

    m_program->Signal(SIGTERM);
    ExpectExitsWithStatusZero();
    EXPECT_EQ(ReadWholeFile(ProfilePath()), kProfile);
    struct stat after {};
    ASSERT_EQ(::stat(ProfilePath().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SigtermOverOptions,
    testing::Values(
        Interruption{
            "WithEverythingEdited", kNewHost, "1", {"ctrl+Tab", "Tab", "Tab", "space"}, false},
        // The empty host refused by the OK, which would run the sheet again.
        Interruption{"OverTheEmptyHostMessage", "", "1", {"Return"}, true},
        // The interval refused on leaving the page.
        Interruption{"OverTheRefusedIntervalMessage", kNewHost, "abc", {"ctrl+Tab"}, true}),
    [](const testing::TestParamInfo<Interruption>& each) { return std::string(each.param.name); });

}  // namespace
