// SPDX-License-Identifier: GPL-3.0-or-later
// The real program as scripts, status bars and launchers reach it: its object on the session bus
// (introspected, its properties read against what the status window shows over AT-SPI, its
// methods called, its signals counted) and the desktop entry's actions run as a launcher runs
// them; judged from the bus, the X server and the servers' side.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/desktop/tethrin_on_desktop.h"
#include "tests/support/accessibility_bus.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Each call below goes to this one name and path, and only the interface differs. The interface
// carries a trailing 1 that the bus name lacks, so the two strings are not interchangeable.
const QString kName = QStringLiteral("org.tethrin.Tethrin");
const QString kPath = QStringLiteral("/org/tethrin/Tethrin");
const QString kInterface = QStringLiteral("org.tethrin.Tethrin1");

// One element of the Services property, whose signature is a(sssx): three strings and then a
// 64-bit integer.
struct Service {
    QString name, outcome, status;
    qint64 responseTimeUs = -1;
};

// The fixture brings up the desktop and a bus connection only. Each test starts the program
// itself, since the profile differs, and then waits for the name before it calls anything.
class CopyOnTheBus : public TethrinOnDesktop {
protected:
    void SetUp() override {
        StartDesktop(DesktopSession::Tray::StatusNotifier);
        // The connection goes to the address of the desktop's own bus, where the program is, and
        // not to whatever session bus the test process inherited. Qt files it under the given
        // name, which TearDown needs again.
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(m_desktop->Bus().Address()),
                                          QStringLiteral("copy-control-test")));
        ASSERT_TRUE(m_bus->isConnected());
    }
    void TearDown() override {
        // The program goes first, while the buses it uses still exist. Resetting m_bus drops only
        // this handle; Qt keeps the connection under its name until disconnectFromBus, and without
        // that the next test's connectToBus would be handed the old connection to a desktop that
        // is gone.
        m_program.reset();
        m_accessibility.reset();
        m_bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("copy-control-test"));
        TethrinOnDesktop::TearDown();
    }

    // Blocks until the answer or for ten seconds. Refusals and time-outs also come back as a
    // message, of type ErrorMessage, so callers have to look at the type.
    QDBusMessage Call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) const {
        QDBusMessage call = QDBusMessage::createMethodCall(kName, kPath, interface, method);
        call.setArguments(arguments);
        return m_bus->call(call, QDBus::Block, 10'000);
    }
    QVariant Property(const char* name) const {
        const QDBusMessage answer = Call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                         QStringLiteral("Get"), {kInterface, QString(name)});
        // Get wraps its value in a D-Bus variant, which is unwrapped here. An error gives an
        // invalid QVariant, so a failed read does not look like a true Running or a filled Host.
        return answer.type() == QDBusMessage::ReplyMessage
                   ? answer.arguments().value(0).value<QDBusVariant>().variant()
                   : QVariant();
    }
    std::vector<Service> Services() const {
        std::vector<Service> services;
        const QDBusArgument argument = Property("Services").value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            Service service;
            argument.beginStructure();
            // The fields must be read in the order of the signature, sssx, between beginStructure
            // and endStructure; D-Bus sends no field names that could put them right.
            argument >> service.name >> service.outcome >> service.status >> service.responseTimeUs;
            argument.endStructure();
            services.push_back(service);
        }
        argument.endArray();
        return services;
    }
    // Once the program owns its name on the bus.
    bool WaitForName() const {
        const auto deadline = Clock::now() + kEventLimit;
        while (Clock::now() < deadline) {
            if (m_bus->interface()->isServiceRegistered(kName)) {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // Once Running reads `running`.
    bool WaitForRunning(bool running) const {
        const auto deadline = Clock::now() + kEventLimit;
        while (Clock::now() < deadline) {
            // Asked afresh over the bus each time round, since the property may change some time
            // after Start or Stop has replied.
            if (Property("Running") == QVariant(running)) {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    std::unique_ptr<QDBusConnection> m_bus;
    // Set only by the test that reads the window over AT-SPI, and null in the others.
    std::unique_ptr<AccessibilityBus> m_accessibility;
};

// The labels of the status window as a screen reader reads them.
std::vector<QString> StatusLabels(const AccessibleNode& application) {
    std::vector<QString> labels;
    for (const AccessibleNode& window : application.children) {
        if (window.name == QLatin1String("Tethrin")) {
            // The names are copied out, so the result stays usable after the tree they came from
            // is gone. With no window called Tethrin the result is empty.
            for (const AccessibleNode* label : FindNodes(window, [](const AccessibleNode& node) {
                     return node.role == QLatin1String("label");
                 })) {
                labels.push_back(label->name);
            }
        }
    }
    return labels;
}

TEST_F(CopyOnTheBus, ItIsIntrospectableAndItsPropertiesAreWhatTheStatusWindowShows) {
    // The accessibility bus has to exist before the program starts, because the program learns of
    // it from the environment it is started with.
    m_accessibility = std::make_unique<AccessibilityBus>(*m_desktop);
    Serve("echo", EchoPayload);
    // Discard has no server: refused. Telnet is not selected and so not told of.
    StartTethrin(
        "[Properties]\nDefault Host=127.0.0.1\nInterval=3600\nAutomatic=1\n"
        "[Advanced]\nEcho=1\nDiscard=1\nTelnet=0\n",
        AccessibilityBus::ProgramEnvironment());
    ASSERT_TRUE(WaitForName());
    ASSERT_FALSE(Server("echo").Finished(1, kEventLimit).empty());

    const QString xml =
        Call(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"))
            .arguments()
            .value(0)
            .toString();
    for (const char* part :
         {"<interface name=\"org.tethrin.Tethrin1\">",
          "<property name=\"Running\" type=\"b\" access=\"read\"/>",
          "<property name=\"Host\" type=\"s\" access=\"read\"/>",
          "<property name=\"Services\" type=\"a(sssx)\" access=\"read\"/>",
          "<method name=\"Start\"/>", "<method name=\"Stop\"/>", "<method name=\"ShowStatus\"/>",
          "<method name=\"ShowOptions\"/>", "org.freedesktop.DBus.Properties"}) {
        EXPECT_TRUE(xml.contains(QLatin1String(part))) << part << "\n" << xml.toStdString();
    }

    // Discard's refusal may come a moment after Echo's answer.
    std::vector<Service> services;
    const auto deadline = Clock::now() + kEventLimit;
    for (;;) {
        services = Services();
        // The size is tested first, so services[1] is read only when it exists. At the deadline
        // the loop leaves with the last reading, and the assertions below then show what was wrong
        // with it.
        if ((services.size() == 2 && services[1].outcome != QLatin1String("none")) ||
            Clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(Property("Running"), QVariant(true));
    EXPECT_EQ(Property("Host").toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(services[0].name, QStringLiteral("echo"));
    EXPECT_EQ(services[0].outcome, QStringLiteral("connected"));
    EXPECT_GT(services[0].responseTimeUs, 0);
    EXPECT_EQ(services[1].name, QStringLiteral("discard"));
    EXPECT_EQ(services[1].outcome, QStringLiteral("failed"));
    // Set is refused: nothing on the interface writes.
    EXPECT_EQ(Call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                   {kInterface, QStringLiteral("Host"),
                    QVariant::fromValue(QDBusVariant(QStringLiteral("elsewhere.example")))})
                  .type(),
              QDBusMessage::ErrorMessage);

    // The reply does not prove that the window is up, so the X server is asked for it next.
    ASSERT_EQ(Call(kInterface, QStringLiteral("ShowStatus")).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(X().WaitForWindow(Pid(), "Tethrin", kEventLimit).has_value()) << "not mapped";
    const std::vector<QString> expected = {QStringLiteral("Host: 127.0.0.1"), services[0].status,
                                           services[1].status};
    std::vector<QString> labels;
    // The result is left unused on purpose: labels keeps the last tree looked at, so after a
    // time-out the loop below can name each line that is missing.
    m_accessibility->WaitForTree(
        Pid(),
        [&](const AccessibleNode& application) {
            labels = StatusLabels(application);
            return std::all_of(expected.begin(), expected.end(), [&](const QString& line) {
                return std::find(labels.begin(), labels.end(), line) != labels.end();
            });
        },
        kEventLimit);
    for (const QString& line : expected) {
        EXPECT_NE(std::find(labels.begin(), labels.end(), line), labels.end())
            << line.toStdString() << " is not in the window";
    }
    // The comparison above shows only that bus and window agree; these two pin the wording itself.
    EXPECT_EQ(services[0].status, QStringLiteral("Echo Service: Connected"));
    EXPECT_EQ(services[1].status, QStringLiteral("Discard Service: Connection refused"));
}

// Start and Stop are a left press on the icon each, and nothing when the service is there
// already: a Start while it runs is no pass at once, a Stop leaves no pass after it.
TEST_F(CopyOnTheBus, StartAndStopDoWhatALeftPressDoesAndNothingWhenAlreadyThere) {
    Serve("echo", EchoPayload);
    StartTethrin(EchoProfile(1, false));
    ASSERT_TRUE(WaitForName());
    EXPECT_EQ(Property("Running"), QVariant(false));
    // Stop on a service that is not running must still answer with a plain reply, and it must not
    // cause a pass.
    EXPECT_EQ(Call(kInterface, QStringLiteral("Stop")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Server("echo").Accepted(), 0u);

    // Taken before the call, so that the delay to the first pass includes the call itself.
    const auto started = Clock::now();
    ASSERT_EQ(Call(kInterface, QStringLiteral("Start")).type(), QDBusMessage::ReplyMessage);
    std::vector<ServerRecord> passes = Server("echo").Finished(2, kEventLimit);
    ASSERT_EQ(passes.size(), 2u);
    // The measured gap between two passes is the yardstick, so a slow machine stretches the limits
    // too. With a gap of 1 s, a first pass 5 ms after Start is at once, while one that waited out
    // the interval would come at about 1 s and fail.
    const auto interval = passes[1].accepted - passes[0].accepted;  // as this machine keeps it
    EXPECT_LT(passes[0].accepted - started, interval) << "no pass at once";
    EXPECT_TRUE(WaitForRunning(true));

    ASSERT_EQ(Call(kInterface, QStringLiteral("Start")).type(), QDBusMessage::ReplyMessage);
    const auto again = Clock::now();
    passes = Server("echo").Finished(3, kEventLimit);
    ASSERT_EQ(passes.size(), 3u);
    // The next regular pass is due nearly a whole interval after the second. With a gap of 1 s the
    // limit is 250 ms, and a pass caused by this Start would come well before it.
    EXPECT_GT(passes[2].accepted - again, interval / 4) << "a Start while running made a pass";

    ASSERT_EQ(Call(kInterface, QStringLiteral("Stop")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(WaitForRunning(false));
    // Counted only once Running reads false, so a pass made before the stop took effect is not
    // held against it. Three intervals of silence must follow.
    const std::size_t stoppedAt = Server("echo").Accepted();
    std::this_thread::sleep_for(interval * 3);
    EXPECT_EQ(Server("echo").Accepted(), stoppedAt) << "a pass after Stop";
}

TEST_F(CopyOnTheBus, ShowOptionsOpensTheSheetAndIsRefusedWhileItIsOpen) {
    StartTethrin(EchoProfile(3600, false));
    ASSERT_TRUE(WaitForName());
    ASSERT_EQ(Call(kInterface, QStringLiteral("ShowOptions")).type(), QDBusMessage::ReplyMessage);
    const std::optional<XWindow> sheet = X().WaitForWindow(Pid(), "Options", kEventLimit);
    ASSERT_TRUE(sheet.has_value());
    // The first call was answered while the sheet stayed open, so this one meets an open sheet and
    // must get the Busy error.
    const QDBusMessage refused = Call(kInterface, QStringLiteral("ShowOptions"));
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.tethrin.Tethrin1.Error.Busy"));
    X().PressKey(*sheet, "Escape");
    EXPECT_TRUE(X().WaitForNoWindow(Pid(), "Options", kEventLimit));
}

// Interval 0 changes the response times thousands of times a second: the bus hears of a change at
// most five times a second, the first at once and the last within a fifth of a second, so a count
// over N seconds is at most 5 N + 2.
class SignalCount : public QObject {
    Q_OBJECT
public:
    long count = 0;
public Q_SLOTS:
    // The parameters must match the signal's three arguments, an interface name, a map of changed
    // values and a list of names, because the string-based SLOT() connection finds the slot by its
    // signature.
    void Changed(const QString&, const QVariantMap&, const QStringList&) { ++count; }
};

TEST_F(CopyOnTheBus, AtIntervalZeroPropertiesChangedComesAtMostFiveTimesASecond) {
    Serve("echo", EchoPayload);
    StartTethrin(EchoProfile(0, true));
    ASSERT_TRUE(WaitForName());
    // A hundred finished passes show that probing is at full speed before the count starts;
    // otherwise a low count would prove nothing.
    ASSERT_GE(Server("echo").Finished(100, kEventLimit).size(), 100u) << "no probes running";
    SignalCount heard;
    ASSERT_TRUE(m_bus->connect(kName, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                               QStringLiteral("PropertiesChanged"), &heard,
                               SLOT(Changed(QString, QVariantMap, QStringList))));
    const auto started = Clock::now();
    // The test has no running event loop, so the slot is called only from within processEvents.
    while (Clock::now() - started < 3s) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The real duration is used, as the last round may run past 3 s. For 3.05 s the limit below is
    // 15.25 cut to 15, plus 2, which is 17.
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf("over %.2f s: %ld PropertiesChanged\n", seconds, heard.count);
    EXPECT_GE(heard.count, 1) << "the response times change at interval 0";
    EXPECT_LE(heard.count, static_cast<long>(5 * seconds) + 2);
}

// The actions as a launcher runs them: each Exec line, the program named by its path.
std::map<std::string, std::vector<std::string>> DesktopActions() {
    std::ifstream entry(TETHRIN_DESKTOP_ENTRY);
    std::map<std::string, std::vector<std::string>> actions;
    std::string line, group;
    while (std::getline(entry, line)) {
        if (line.starts_with("[Desktop Action ")) {
            // The heading's prefix is 16 characters long, and the 17th taken off is the closing
            // bracket: "[Desktop Action Start]" has 22, so 5 characters from position 16 give
            // "Start".
            group = line.substr(16, line.size() - 17);
        } else if (!group.empty() && line.starts_with("Exec=")) {
            // Exec lines before the first action heading are passed over, as group is still empty
            // there. The words are split at white space alone, so quotes would stay part of them.
            std::istringstream words(line.substr(5));
            std::vector<std::string> arguments;
            for (std::string word; words >> word;) {
                arguments.push_back(word);
            }
            actions[group] = arguments;
        }
    }
    return actions;
}

TEST_F(CopyOnTheBus, TheDesktopEntrysActionsStartStopAndShowTheStatus) {
    EXPECT_EQ(std::system((std::string("desktop-file-validate ") + TETHRIN_DESKTOP_ENTRY).c_str()),
              0);
    const auto actions = DesktopActions();
    // An entry file that cannot be opened gives an empty map, and is caught here before at() would
    // throw for an absent action.
    ASSERT_EQ(actions.size(), 3u);
    Serve("echo", EchoPayload);
    StartTethrin(EchoProfile(3600, false));
    ASSERT_TRUE(WaitForName());
    // A failed ASSERT in here leaves only the lambda, and the test goes on with its next step.
    const auto run = [&](const char* action) {
        const std::vector<std::string>& exec = actions.at(action);
        ASSERT_FALSE(exec.empty());
        EXPECT_EQ(exec[0], "tethrin") << action;
        // Its logs beside the copy's, not over them; the session, and so the copy, is the same.
        const std::string home = m_configHome + "/" + action;
        std::filesystem::create_directory(home);
        // The first word is replaced by the path of the program under test, and the rest are
        // passed as they stand. This second process must end by itself with status 0, while its
        // effect is looked for in the copy already running.
        auto launched = m_desktop->Launch(TETHRIN_PROGRAM, home, {exec.begin() + 1, exec.end()});
        const std::optional<int> status = launched->WaitForExit(kEventLimit);
        ASSERT_TRUE(status.has_value()) << action;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << action << ": " << launched->StandardError();
    };
    run("Start");
    // The service was not started by the profile, so this pass can only come from the Start
    // action.
    EXPECT_EQ(Server("echo").Finished(1, kEventLimit).size(), 1u);
    EXPECT_TRUE(WaitForRunning(true));
    run("Stop");
    EXPECT_TRUE(WaitForRunning(false));
    run("Status");
    // Pid() is the copy started by StartTethrin, so a window opened by the launched process itself
    // would not count.
    EXPECT_TRUE(X().WaitForWindow(Pid(), "Tethrin", kEventLimit).has_value());
}

}  // namespace

#include "copy_control_test.moc"
