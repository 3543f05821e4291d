// SPDX-License-Identifier: GPL-3.0-or-later
// The real program as assistive technology meets it: on an X server with the session's own
// accessibility bus, the Options sheet and the status window opened from the tray item's menu
// are read over AT-SPI from outside the program, as a screen reader reads them, and both are
// driven with the keyboard. With TETHRIN_ATSPI_TREE naming a file, the trees are written there,
// one line per object: the sheet's with its first page shown, then with its second, then the
// status window's.
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "services/tag_services.h"
#include "tests/desktop/tethrin_on_desktop.h"
#include "tests/support/accessibility_bus.h"

namespace {

using namespace std::chrono_literals;

// Echo served and Discard with no server, the others not selected; started at once.
const std::string kProfile =
    "[Properties]\nDefault Host=127.0.0.1\nInterval=3600\nAutomatic=1\n"
    "[Advanced]\nEcho=1\nDiscard=1\nFTP=0\nTelnet=0\nSMTP=0\nTime Server=0\nAll Services=0\n";

constexpr const char* kManual = "Manual (Recommended for Windows 95 Users)";
constexpr const char* kAutomatic = "Automatic (Recommended for Windows NT Users)";

bool Is(const AccessibleNode& node, const char* role, const char* name) {
    return node.role == QLatin1String(role) && node.name == QLatin1String(name);
}

// The top-level window of that name, if the application shows one.
const AccessibleNode* Window(const AccessibleNode& application, const char* name) {
    for (const AccessibleNode& window : application.children) {
        if (window.name == QLatin1String(name)) {
            return &window;
        }
    }
    return nullptr;
}

std::size_t Count(const AccessibleNode& tree, const char* role, const char* name) {
    return FindNodes(tree, [&](const AccessibleNode& node) { return Is(node, role, name); }).size();
}

class AccessibilityOnDesktop : public TethrinOnDesktop {
protected:
    void SetUp() override {
        // A laptop's screen, where the help page has the room it needs.
        StartDesktop(DesktopSession::Tray::StatusNotifier, DesktopSession::Display::X,
                     XDesktop::WindowManager::None, QSize(1280, 800));
        m_accessibility = std::make_unique<AccessibilityBus>(*m_desktop);
        Serve("echo", EchoPayload);
        StartTethrin(kProfile, AccessibilityBus::ProgramEnvironment());
    }
    void TearDown() override {
        // The program ends before the bus it talks to; what it wrote is still there to show.
        if (m_program) {
            m_program->Signal(SIGTERM);
            m_program->WaitForExit(5s);
        }
        m_accessibility.reset();
        TethrinOnDesktop::TearDown();
    }

    // The tray item, once its first pass has told it the line is kept alive.
    std::optional<StatusNotifierItemClient> WaitForConnectedItem() {
        std::optional<StatusNotifierItemClient> item = WaitForItem();
        if (item && Server("echo").Finished(1, kEventLimit).empty()) {
            ADD_FAILURE() << "no pass at start";
        }
        return item;
    }

    // Picks the command of the item's menu that has this label.
    static void Pick(const StatusNotifierItemClient& item, const char* label) {
        const std::optional<MenuEntry> root = item.MenuLayout();
        ASSERT_TRUE(root.has_value());
        for (const MenuEntry& entry : root->children) {
            if (entry.label == QLatin1String(label)) {
                ASSERT_TRUE(item.ClickMenuEntry(entry.id));
                return;
            }
        }
        FAIL() << "no " << label << " in the menu";
    }

    std::optional<AccessibleNode> WaitForTree(
        const std::function<bool(const AccessibleNode&)>& wanted) {
        return m_accessibility->WaitForTree(Pid(), wanted, kEventLimit);
    }

    std::unique_ptr<AccessibilityBus> m_accessibility;
};

TEST_F(AccessibilityOnDesktop, TheTrayItemIsTitledTethrinAndItsTooltipTellsTheState) {
    const std::optional<StatusNotifierItemClient> item = WaitForConnectedItem();
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->Property("Title").toString().toStdString(), "Tethrin");
    std::optional<ItemToolTip> tip;
    const auto deadline = std::chrono::steady_clock::now() + kEventLimit;
    for (;;) {
        tip = item->ToolTip();
        if ((tip && tip->title == QLatin1String("Tag service connected to 127.0.0.1")) ||
            std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(tip.has_value());
    EXPECT_EQ(tip->title.toStdString(), "Tag service connected to 127.0.0.1");
}

TEST_F(AccessibilityOnDesktop, TheOptionsSheetNamesItsBoxesByTheirLabelsAndTabEntersTheRadioGroup) {
    const std::optional<StatusNotifierItemClient> item = WaitForConnectedItem();
    ASSERT_TRUE(item.has_value());
    Pick(*item, "Options");
    const std::optional<XWindow> sheetWindow = X().WaitForWindow(Pid(), "Options", kEventLimit);
    ASSERT_TRUE(sheetWindow.has_value());
    const std::optional<AccessibleNode> tree = WaitForTree([](const AccessibleNode& application) {
        const AccessibleNode* sheet = Window(application, "Options");
        return sheet != nullptr && Count(*sheet, "radio button", kAutomatic) == 1;
    });
    ASSERT_TRUE(tree.has_value());
    const AccessibleNode* sheet = Window(*tree, "Options");
    ASSERT_NE(sheet, nullptr) << Describe(*tree);
    if (const char* path = std::getenv("TETHRIN_ATSPI_TREE")) {
        std::ofstream(path) << Describe(*sheet);
    }

    // A screen reader says the label of each box, whether from the box's name or the label
    // that names it; the combo box's own name is its text, its text box's the label's.
    const auto one = [&](const char* role, const char* name) -> const AccessibleNode* {
        const auto found =
            FindNodes(*sheet, [&](const AccessibleNode& node) { return Is(node, role, name); });
        EXPECT_EQ(found.size(), 1u) << role << " " << name << "\n" << Describe(*sheet);
        return found.size() == 1 ? found[0] : nullptr;
    };
    const AccessibleNode* interval = one("text", "Interval (s)");
    const AccessibleNode* host = one("combo box", "127.0.0.1");
    const AccessibleNode* manual = one("radio button", kManual);
    const AccessibleNode* automatic = one("radio button", kAutomatic);
    ASSERT_TRUE(interval != nullptr && host != nullptr && manual != nullptr &&
                automatic != nullptr);
    EXPECT_EQ(interval->labelledBy, std::vector<QString>{"Interval (s):"});
    EXPECT_EQ(host->labelledBy, std::vector<QString>{"Host:"});
    EXPECT_EQ(Count(*host, "text", "Host"), 1u) << Describe(*host);
    EXPECT_TRUE(automatic->checked);
    EXPECT_FALSE(manual->checked);

    // The host box has the focus as the sheet opens: past it and the interval, Tab enters the
    // group at its checked button, Automatic, not at its first.
    X().PressKeys(*sheetWindow, {"Tab", "Tab"});
    const std::optional<AccessibleNode> tabbed = WaitForTree([](const AccessibleNode& application) {
        return !FindNodes(application, [](const AccessibleNode& node) {
                    return node.focused && node.role == QLatin1String("radio button");
                }).empty();
    });
    ASSERT_TRUE(tabbed.has_value());
    const auto focused = FindNodes(*tabbed, [](const AccessibleNode& node) {
        return node.focused && node.role == QLatin1String("radio button");
    });
    ASSERT_EQ(focused.size(), 1u) << Describe(*tabbed);
    EXPECT_EQ(focused[0]->name.toStdString(), kAutomatic);

    // The Advanced page, reached with the keyboard: its services are check boxes by their names.
    X().PressKeys(*sheetWindow, {"ctrl+Tab"});
    const char* const services[] = {"Echo",
                                    "Discard",
                                    "FTP",
                                    "Telnet",
                                    "SMTP",
                                    "Time Server",
                                    "All Services (Not Recommended)"};
    static_assert(std::size(services) == kTagServiceCount + 1, "every service's box, and All");
    const std::optional<AccessibleNode> advanced =
        WaitForTree([&](const AccessibleNode& application) {
            const AccessibleNode* shown = Window(application, "Options");
            return shown != nullptr && Count(*shown, "check box", "Echo") == 1;
        });
    ASSERT_TRUE(advanced.has_value());
    const AccessibleNode* advancedSheet = Window(*advanced, "Options");
    ASSERT_NE(advancedSheet, nullptr);
    if (const char* path = std::getenv("TETHRIN_ATSPI_TREE")) {
        std::ofstream(path, std::ios::app) << "\n" << Describe(*advancedSheet);
    }
    for (const char* service : services) {
        EXPECT_EQ(Count(*advancedSheet, "check box", service), 1u) << service << "\n"
                                                                   << Describe(*advancedSheet);
    }
}

// The labels a reader meets in the status window, in its order, and the focused one.
std::vector<const AccessibleNode*> Lines(const AccessibleNode& window) {
    return FindNodes(
        window, [](const AccessibleNode& node) { return node.role == QLatin1String("label"); });
}

std::string FocusedLine(const AccessibleNode& application) {
    const AccessibleNode* window = Window(application, "Tethrin");
    if (window == nullptr) {
        return {};
    }
    for (const AccessibleNode* line : Lines(*window)) {
        if (line->focused) {
            return line->name.toStdString();
        }
    }
    return {};
}

// The status window as a reader and the keyboard meet it, with no pointer anywhere near it: its
// lines in service order and then the host, each read with its state (the pictures left out, as
// they say the same) and described by its last hour; Tab and the arrows move among them, and
// Shift+F10 opens the window's menu as the Menu key does.
TEST_F(AccessibilityOnDesktop, TheStatusWindowsLinesAreReadInOrderAndReachedByTheKeyboard) {
    const std::optional<StatusNotifierItemClient> item = WaitForConnectedItem();
    ASSERT_TRUE(item.has_value());
    Pick(*item, "Status");
    const std::optional<XWindow> statusWindow = X().WaitForWindow(Pid(), "Tethrin", kEventLimit);
    ASSERT_TRUE(statusWindow.has_value());
    const char* const expected[] = {"Echo Service: Connected",
                                    "Discard Service: Connection refused",
                                    "FTP Service: Service not selected",
                                    "Telnet Service: Service not selected",
                                    "SMTP Service: Service not selected",
                                    "Time Server Service: Service not selected",
                                    "Host: 127.0.0.1"};
    // Discard's refused conversation may come a moment after Echo's.
    const std::optional<AccessibleNode> tree = WaitForTree([&](const AccessibleNode& application) {
        const AccessibleNode* status = Window(application, "Tethrin");
        return status != nullptr && Count(*status, "label", expected[1]) == 1;
    });
    ASSERT_TRUE(tree.has_value());
    const AccessibleNode* status = Window(*tree, "Tethrin");
    ASSERT_NE(status, nullptr) << Describe(*tree);
    if (const char* path = std::getenv("TETHRIN_ATSPI_TREE")) {
        std::ofstream(path, std::ios::app) << "\n" << Describe(*status);
    }

    std::vector<std::string> read;
    for (const AccessibleNode* line : Lines(*status)) {
        read.push_back(line->name.toStdString());
    }
    EXPECT_EQ(read, std::vector<std::string>(std::begin(expected), std::end(expected)))
        << Describe(*status);
    EXPECT_TRUE(FindNodes(*status,
                          [](const AccessibleNode& node) {
                              return node.role == QLatin1String("image") ||
                                     node.role == QLatin1String("icon");
                          })
                    .empty())
        << Describe(*status);
    const std::vector<const AccessibleNode*> lines = Lines(*status);
    ASSERT_EQ(lines.size(), std::size(expected)) << Describe(*status);
    EXPECT_TRUE(lines[0]->description.startsWith(QLatin1String("Last ")) &&
                lines[0]->description.endsWith(QLatin1String("0 of 1 failed in the last hour")))
        << lines[0]->description.toStdString();
    EXPECT_EQ(lines[1]->description.toStdString(), "1 of 1 failed in the last hour");
    for (const AccessibleNode* line : lines) {
        EXPECT_TRUE(line->focusable) << line->name.toStdString();
    }

    // The first line has the focus as the window opens; Tab and the arrows move from it.
    const struct {
        std::vector<std::string> keys;
        const char* focused;
    } moves[] = {
        {{}, expected[0]},
        {{"Tab"}, expected[1]},
        {{"Down"}, expected[2]},
        {{"End"}, expected[6]},
        {{"Up"}, expected[5]},
        {{"Home"}, expected[0]},
        {{"shift+Tab"}, expected[6]},
    };
    for (const auto& move : moves) {
        if (!move.keys.empty()) {
            X().PressKeys(*statusWindow, move.keys);
        }
        const std::optional<AccessibleNode> moved =
            WaitForTree([&](const AccessibleNode& application) {
                return FocusedLine(application) == move.focused;
            });
        ASSERT_TRUE(moved.has_value());
        EXPECT_EQ(FocusedLine(*moved), move.focused) << Describe(*moved);
    }

    // A menu is a popup of its own, which the tree leaves out: the display shows it.
    X().PressKeys(*statusWindow, {"shift+F10"});
    EXPECT_TRUE(X().WaitForPopup(Pid(), kEventLimit).has_value());
}

// The help page's pictures and links reach a reader: each picture by its alternative text, each
// link by its words, inside the page's text; it opens with no scroll bar sideways.
TEST_F(AccessibilityOnDesktop, TheHelpPagesPicturesAndLinksAreThereForAReader) {
    const std::optional<StatusNotifierItemClient> item = WaitForItem();
    ASSERT_TRUE(item.has_value());
    Pick(*item, "Help");
    const auto page = [](const AccessibleNode& application) -> const AccessibleNode* {
        const AccessibleNode* window = Window(application, "Tethrin Help");
        return window != nullptr && Count(*window, "link", "What Tethrin does") == 1 ? window
                                                                                     : nullptr;
    };
    const std::optional<AccessibleNode> tree = WaitForTree(
        [&](const AccessibleNode& application) { return page(application) != nullptr; });
    ASSERT_TRUE(tree.has_value());
    const AccessibleNode* help = page(*tree);
    ASSERT_NE(help, nullptr) << Describe(*tree);
    const auto pictures = FindNodes(
        *help, [](const AccessibleNode& node) { return node.role == QLatin1String("graphic"); });
    EXPECT_EQ(pictures.size(), 12u) << Describe(*help);
    EXPECT_EQ(Count(*help, "graphic", "wall jack"), 1u) << Describe(*help);
    EXPECT_EQ(Count(*help, "link", "Ending Tethrin"), 2u) << Describe(*help);
    // The long page scrolls down, and nothing of it is beyond the window's width.
    const auto shownBars = FindNodes(*help, [](const AccessibleNode& node) {
        return node.role == QLatin1String("scroll bar") && node.showing;
    });
    EXPECT_EQ(shownBars.size(), 1u) << Describe(*help);
}

}  // namespace
