// SPDX-License-Identifier: GPL-3.0-or-later
// The StatusNotifierItem on a private bus of the test's own, read and driven as a host does
// (the test's watcher and host client): what it shows, what it exports as its menu, the host's
// requests coming back, which changes are announced, and that a bus that stops reading holds one
// announcement, not all of them.
#include "system/status_notifier_item.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QStyleHints>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process_events.h"
#include "tests/support/session_bus.h"
#include "tests/support/status_notifier_watcher.h"

namespace {

using namespace std::chrono_literals;

QIcon Plain(QColor colour, std::initializer_list<int> sizes) {
    QIcon icon;
    for (const int size : sizes) {
        QPixmap picture(size, size);
        picture.fill(colour);
        icon.addPixmap(picture);
    }
    return icon;
}

// The item answers on this thread: a host's calls go from another while this one runs the loop.
template <typename Call>
auto OffTheLoop(Call call) -> decltype(call()) {
    std::future<decltype(call())> result = std::async(std::launch::async, call);
    ProcessEventsUntil([&result] { return result.wait_for(0s) == std::future_status::ready; }, 30s);
    return result.get();
}

class StatusNotifierItemTest : public testing::Test {
protected:
    StatusNotifierItemTest() : m_folder(MakeFolder()), m_bus(m_folder) {}
    ~StatusNotifierItemTest() override {
        m_item.reset();
        m_watcher.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    static std::string MakeFolder() {
        char pattern[] = "/tmp/tethrin-item-XXXXXX";
        return mkdtemp(pattern);
    }

    void StartWatcher(StatusNotifierWatcher::Claim claim = StatusNotifierWatcher::Claim::Sole) {
        m_watcher = std::make_unique<StatusNotifierWatcher>(m_bus.Address(), claim);
    }
    void MakeItem() {
        m_item = std::make_unique<StatusNotifierItem>(
            StatusNotifierItem::Events{
                .activated = [this] { Heard("activated"); },
                .activatedAgain = [this] { Heard("again"); },
                .secondaryActivated = [this] { Heard("secondary"); },
                .menuRequested =
                    [this](QPoint at) {
                        m_heard.push_back("menu at " + std::to_string(at.x()) + "," +
                                          std::to_string(at.y()));
                    },
                .menuChosen =
                    [this](unsigned id) { m_heard.push_back("chose " + std::to_string(id)); }},
            QString::fromStdString(m_bus.Address()));
        ASSERT_TRUE(m_item->Connected());
    }
    // The item as the watcher took it, once it has within a generous bound.
    std::optional<StatusNotifierItemClient> WaitForItem(StatusNotifierWatcher& watcher) {
        const auto address = OffTheLoop([&watcher] { return watcher.WaitForItem(10s); });
        if (!address) {
            return std::nullopt;
        }
        return StatusNotifierItemClient(watcher.Connection(), *address);
    }
    QString ToolTipTitle(const StatusNotifierItemClient& client) {
        const std::optional<ItemToolTip> tip = OffTheLoop([&client] { return client.ToolTip(); });
        return tip ? tip->title : QString();
    }
    // A com.canonical.dbusmenu call on the item's menu, answered or not.
    // A call a host makes of the item, answered or not.
    QDBusMessage HostCall(const char* path, const char* interface, const char* method,
                          const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(Service(), path, interface, method);
        call.setArguments(arguments);
        QDBusConnection connection = m_watcher->Connection();
        return OffTheLoop([&] { return connection.call(call, QDBus::Block, 5000); });
    }
    QDBusMessage MenuCall(const char* method, const QVariantList& arguments) {
        return HostCall("/MenuBar", "com.canonical.dbusmenu", method, arguments);
    }
    void Heard(std::string what) {
        m_heard.push_back(std::move(what));
        m_heardAt.push_back(std::chrono::steady_clock::now());
    }
    // The bus name the item registered.
    QString Service() { return m_watcher->WaitForItem(0ms)->service; }
    bool WaitForSignals(long icon, long toolTip) {
        return ProcessEventsUntil([&] {
            const StatusNotifierWatcher::SignalCounts counts = m_watcher->SignalsReceived();
            return counts.icon >= icon && counts.toolTip >= toolTip;
        });
    }

    std::string m_folder;
    SessionBus m_bus;
    std::unique_ptr<StatusNotifierWatcher> m_watcher;
    std::unique_ptr<StatusNotifierItem> m_item;
    std::vector<std::string> m_heard;
    std::vector<std::chrono::steady_clock::time_point> m_heardAt;  // of the presses
    const QIcon m_red = Plain(Qt::red, {32, 128});
    const QIcon m_blue = Plain(Qt::blue, {32});
};

// A watcher knows of the item once it is asked, be it the first, one started again or one that
// took over from another.
TEST_F(StatusNotifierItemTest, EachWatcherAskedTakesTheItemAndReadsItsLook) {
    StartWatcher();
    MakeItem();
    m_item->SetLook({&m_red, "Tag service connected to 127.0.0.1"});
    m_item->Register();
    std::optional<StatusNotifierItemClient> first = WaitForItem(*m_watcher);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(ToolTipTitle(*first), "Tag service connected to 127.0.0.1");
    const QString service = Service();

    const std::vector<QImage> pictures = OffTheLoop([&first] { return first->IconPixmaps(); });
    std::vector<int> sides;
    for (const QImage& picture : pictures) {
        EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2), qRgb(255, 0, 0));
        sides.push_back(picture.width());
    }
    EXPECT_EQ(sides, (std::vector<int>{32, 22, 16})) << "its own sizes up to 64, and the panels'";
    const auto property = [&first](const char* name) {
        return OffTheLoop([&] { return first->Property(name); });
    };
    EXPECT_EQ(property("Status").toString(), "Active");
    EXPECT_EQ(property("Category").toString(), "ApplicationStatus");
    EXPECT_EQ(property("Menu").value<QDBusObjectPath>().path(), "/MenuBar");
    EXPECT_FALSE(property("ItemIsMenu").toBool());
    EXPECT_FALSE(property("NoSuchProperty").isValid());

    m_watcher.reset();
    StartWatcher();
    m_item->SetLook({&m_blue, "Tethrin - click once to start service"});
    m_item->Register();
    std::optional<StatusNotifierItemClient> again = WaitForItem(*m_watcher);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(Service(), service);
    EXPECT_EQ(ToolTipTitle(*again), "Tethrin - click once to start service");

    const std::unique_ptr<StatusNotifierWatcher> replaced = std::move(m_watcher);
    StartWatcher(StatusNotifierWatcher::Claim::TakeOver);
    m_item->Register();
    ASSERT_TRUE(WaitForItem(*m_watcher).has_value());
}

// The exported menu: one level of entries in order, the mnemonics marked as the protocol does,
// and a click on an entry (not on a separator or the root) chooses its command.
TEST_F(StatusNotifierItemTest, TheMenuIsExportedAndAClickOnAnEntryChoosesItsCommand) {
    StartWatcher();
    MakeItem();
    m_item->SetMenu({{32776, "&Status"}, {0, ""}, {32771, "E&xit"}, {7, "a_b && c"}});
    m_item->Register();
    const std::optional<StatusNotifierItemClient> item = WaitForItem(*m_watcher);
    ASSERT_TRUE(item.has_value());
    const std::optional<MenuEntry> root = OffTheLoop([&item] { return item->MenuLayout(); });
    ASSERT_TRUE(root.has_value());
    ASSERT_EQ(root->children.size(), 4u);
    const struct {
        const char* label;  // as the protocol carries it
        bool separator;
    } expected[] = {{"_Status", false}, {"", true}, {"E_xit", false}, {"a__b & c", false}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const MenuEntry& entry = root->children[i];
        EXPECT_EQ(entry.separator, expected[i].separator) << i;
        if (!expected[i].separator) {
            const QDBusMessage label = MenuCall("GetProperty", {entry.id, QStringLiteral("label")});
            ASSERT_EQ(label.type(), QDBusMessage::ReplyMessage) << i;
            EXPECT_EQ(label.arguments().at(0).value<QDBusVariant>().variant().toString(),
                      expected[i].label)
                << i;
        }
    }

    for (const MenuEntry& entry : root->children) {
        ASSERT_TRUE(OffTheLoop([&] { return item->ClickMenuEntry(entry.id); }));
    }
    ASSERT_TRUE(OffTheLoop([&] { return item->ClickMenuEntry(root->id); }));
    EXPECT_EQ(m_heard, (std::vector<std::string>{"chose 32776", "chose 32771", "chose 7"}));
    const QDBusMessage wrong = MenuCall("GetLayout", {QStringLiteral("zero")});
    EXPECT_EQ(wrong.type(), QDBusMessage::ErrorMessage) << "arguments of the wrong types";
}

// Each request of the host reaches the program as the event it names; a menu request brings
// the point the host gave.
TEST_F(StatusNotifierItemTest, TheHostsRequestsComeBackAsEvents) {
    StartWatcher();
    MakeItem();
    m_item->Register();
    const std::optional<StatusNotifierItemClient> item = WaitForItem(*m_watcher);
    ASSERT_TRUE(item.has_value());
    const struct {
        const char* method;
        QVariantList arguments;
        bool answered;
        const char* heard;  // empty when nothing
    } cases[] = {
        {"Activate", {3, 4}, true, "activated"},
        {"SecondaryActivate", {3, 4}, true, "secondary"},
        {"ContextMenu", {120, 340}, true, "menu at 120,340"},
        {"Scroll", {1, QStringLiteral("vertical")}, true, ""},
        {"ContextMenu", {QStringLiteral("x"), QStringLiteral("y")}, false, ""},
        {"NoSuchMethod", {}, false, ""},
    };
    for (const auto& c : cases) {
        m_heard.clear();
        const QDBusMessage answer =
            HostCall("/StatusNotifierItem", "org.kde.StatusNotifierItem", c.method, c.arguments);
        EXPECT_EQ(answer.type() == QDBusMessage::ReplyMessage, c.answered) << c.method;
        EXPECT_EQ(m_heard,
                  *c.heard != '\0' ? std::vector<std::string>{c.heard} : std::vector<std::string>{})
            << c.method;
    }
}

// Hosts call Activate once per press: xfce4-panel twice for a double click, waybar three times.
// Each that follows the one before within the double-click interval is a double click's second
// press, judged by when the item heard them; one after a longer pause is a click of its own.
TEST_F(StatusNotifierItemTest, AnActivateSoonAfterAnotherIsADoubleClicksSecondPress) {
    StartWatcher();
    MakeItem();
    m_item->Register();
    ASSERT_TRUE(WaitForItem(*m_watcher).has_value());
    const std::chrono::milliseconds interval(
        QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const struct {
        const char* host;
        int presses;
    } hosts[] = {{"xfce4-panel", 2}, {"waybar", 3}, {"a single click", 1}};
    bool anyDouble = false;
    for (const auto& h : hosts) {
        SCOPED_TRACE(h.host);
        m_heard.clear();
        m_heardAt.clear();
        for (int i = 0; i < h.presses; ++i) {
            HostCall("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {5, 6});
        }
        ASSERT_EQ(m_heard.size(), std::size_t(h.presses));
        EXPECT_EQ(m_heard[0], "activated");
        for (std::size_t i = 1; i < m_heard.size(); ++i) {
            const bool soon = m_heardAt[i] - m_heardAt[i - 1] < interval;
            anyDouble = anyDouble || soon;
            EXPECT_EQ(m_heard[i], soon ? "again" : "activated") << "press " << i;
        }
        // The next host's first press is a click of its own.
        ProcessEventsFor(interval + interval / 4);
    }
    EXPECT_TRUE(anyDouble) << "no two presses came within " << interval.count() << " ms";
}

// A host is told to read the picture when it changed and the tooltip when its text did, and
// nothing for the same look again.
TEST_F(StatusNotifierItemTest, OnlyWhatChangedIsAnnounced) {
    StartWatcher();
    MakeItem();
    m_item->SetLook({&m_red, "connected"});
    m_item->Register();
    const std::optional<StatusNotifierItemClient> item = WaitForItem(*m_watcher);
    ASSERT_TRUE(item.has_value());
    const struct {
        const QIcon* icon;
        const char* tip;
        long icons;  // announced so far
        long tips;
    } steps[] = {
        {&m_blue, "connected", 1, 0}, {&m_blue, "sending", 1, 1},  {&m_blue, "sending", 1, 1},
        {&m_red, "receiving", 2, 2},  {&m_red, "receiving", 2, 2},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        m_item->SetLook({steps[i].icon, steps[i].tip});
        EXPECT_TRUE(WaitForSignals(steps[i].icons, steps[i].tips)) << "step " << i;
    }
    // Announcements arrive in order: once this one has, none of the steps' is still on its way.
    m_item->SetLook({&m_blue, "last"});
    ASSERT_TRUE(WaitForSignals(3, 3));
    const StatusNotifierWatcher::SignalCounts counts = m_watcher->SignalsReceived();
    EXPECT_EQ(counts.icon, 3);
    EXPECT_EQ(counts.toolTip, 3);
    EXPECT_EQ(counts.item, 6) << "no other signal of the item";
    EXPECT_EQ(ToolTipTitle(*item), "last");
}

// With the bus daemon stopped, a thousand looks leave one announcement sent and one held; once
// the daemon reads again the held one, the newest, follows and the host reads the last look.
TEST_F(StatusNotifierItemTest, AStoppedBusHoldsOneAnnouncementAndGetsTheNewestWhenItReads) {
    StartWatcher();
    MakeItem();
    m_item->SetLook({&m_red, "start"});
    m_item->Register();
    const std::optional<StatusNotifierItemClient> item = WaitForItem(*m_watcher);
    ASSERT_TRUE(item.has_value());
    ASSERT_EQ(ToolTipTitle(*item), "start");

    m_bus.Daemon().Signal(SIGSTOP);
    for (int i = 0; i < 1000; ++i) {
        m_item->SetLook({i % 2 == 0 ? &m_blue : &m_red, "look " + std::to_string(i)});
        QCoreApplication::processEvents();
    }
    m_bus.Daemon().Signal(SIGCONT);
    ASSERT_TRUE(WaitForSignals(2, 2));
    EXPECT_TRUE(ProcessEventsUntil([&] { return ToolTipTitle(*item) == "look 999"; }));
    const StatusNotifierWatcher::SignalCounts counts = m_watcher->SignalsReceived();
    EXPECT_EQ(counts.icon, 2) << "the first look, then the held one";
    EXPECT_EQ(counts.toolTip, 2);
}

}  // namespace
