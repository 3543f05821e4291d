// SPDX-License-Identifier: GPL-3.0-or-later
// The program's texts in the language of the locale this run was started under (LANG; the C
// library's locale compiled by the test set-up): the tray menu, the Options sheet's title, pages
// and standard buttons, an error text and its status line, the help window's title, and the
// data that no language changes. Under C every text is the English one.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <algorithm>

#include <clocale>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/check_command.h"
#include "app/keepalive_dlg.h"
#include "history/history_window.h"
#include "res/help_page.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "status_texts/response_time_tip.h"
#include "status_texts/status_lines.h"
#include "status_texts/winsock_error.h"
#include "system/help_window.h"
#include "system/translations.h"
#include "tests/support/file_text.h"
#include "tests/support/modal_driver.h"
#include "tests/support/process_events.h"
#include "tests/support/recording_tray.h"
#include "winapi/help_viewer.h"
#include "winapi/menu.h"
#include "winapi/resource_text.h"
#include "winapi/string_table.h"
#include "winapi/win_app.h"

namespace {

struct Language {
    std::string locale;  // what LANG says
    std::vector<std::string> trayMenu;
    std::vector<std::string> systemMenu;  // its standard entries, Qt's words
    std::string sheetTitle;
    std::vector<std::string> pages;
    std::vector<std::string> sheetButtons;
    std::string refused;  // the text of 10061
    std::string refusedLine;
    std::string responseTip;   // 420 us, once, none failed: the user's decimal mark
    std::string availability;  // the History window's line for 187 of 200 conversations
    std::string checkTime;     // a --check line's 412 us
    std::string helpTitle;
    std::string helpPage;       // the page the Help command opens
    std::string firstHelpLink;  // its first link, as a reader hears it
};

const Language kLanguages[] = {
    {"C",
     {"&Status", "&Options", "&Help", "&About Tethrin", "E&xit"},
     {"&Move", "&Close"},
     "Options",
     {"Properties", "Advanced", "Notifications"},
     {"OK", "Cancel", "&Apply", "Help"},
     "Connection refused",
     "Echo Service: Connection refused",
     "Last 0.4 ms \u00B7 average 0.4 ms \u00B7 0 of 1 failed in the last hour",
     "Echo: 93.5% available",
     " (0.412 ms)",
     "Tethrin Help",
     "tethrin.html",
     "What Tethrin does"},
    {"de_DE.UTF-8",
     {"S&tatus", "&Optionen", "&Hilfe", "&\u00DCber Tethrin", "&Beenden"},
     {"Ver&schieben", "Schl&ie\u00DFen"},
     "Optionen",
     {"Eigenschaften", "Erweitert", "Benachrichtigungen"},
     {"OK", "Abbrechen", "Anwenden", "Hilfe"},
     "Verbindung abgelehnt",
     "Echo-Dienst: Verbindung abgelehnt",
     "Zuletzt 0,4 ms \u00B7 Mittel 0,4 ms \u00B7 0 von 1 in der letzten Stunde fehlgeschlagen",
     "Echo: 93,5\u00A0% erreichbar",
     " (0,412 ms)",
     "Tethrin-Hilfe",
     "tethrin.de.html",
     "Was Tethrin tut"},
    {"fr_FR.UTF-8",
     {"\u00C9&tat", "&Options", "&Aide", "\u00C0 &propos de Tethrin", "&Quitter"},
     {"&D\u00E9placer", "&Fermer"},
     "Options",
     {"Propri\u00E9t\u00E9s", "Avanc\u00E9", "Notifications"},
     {"OK", "Annuler", "Appliquer", "Aide"},
     "Connexion refus\u00E9e",
     "Service Echo : Connexion refus\u00E9e",
     "Dernier 0,4 ms \u00B7 moyenne 0,4 ms \u00B7 0 sur 1 en \u00E9chec dans la derni\u00E8re "
     "heure",
     "Echo : 93,5\u202F% disponible",
     " (0,412 ms)",
     "Aide de Tethrin",
     "tethrin.fr.html",
     "Ce que fait Tethrin"},
};

const Language* Expected() {
    const char* lang = std::getenv("LANG");
    for (const Language& language : kLanguages) {
        if (lang != nullptr && language.locale == lang) {
            return &language;
        }
    }
    return nullptr;
}

// What the program does at its start: the user's translations, for every text from then on.
class ProgramTranslations : public testing::Environment {
public:
    void SetUp() override {
        LoadTranslations(TETHRIN_PROGRAM);
        SetTextTranslator(&TranslatedText);
        InstallTranslations();
    }
    void TearDown() override { SetTextTranslator(nullptr); }
};

[[maybe_unused]] testing::Environment* const translations =
    testing::AddGlobalTestEnvironment(new ProgramTranslations);

class Translation : public testing::Test {
protected:
    void SetUp() override {
        m_language = Expected();
        ASSERT_NE(m_language, nullptr) << "run under LANG=C, de_DE.UTF-8 or fr_FR.UTF-8";
        // A main window that stays stopped: nothing is probed.
        AfxGetApp()->WriteProfileInt(kSectionProperties, kKeyAutomatic, 0);
    }
    const Language* m_language = nullptr;
};

// The C library took the locale too (the set-up compiled it), as it does for the program.
TEST_F(Translation, TheLocaleOfTheRunIsInForce) {
    EXPECT_EQ(std::setlocale(LC_MESSAGES, nullptr), m_language->locale);
}

// The texts with their separators left out.
std::vector<std::string> TextsOf(const CMenu& menu) {
    std::vector<std::string> texts;
    for (const CMenu::Item& item : menu.Items()) {
        if ((item.flags & MF_SEPARATOR) == 0) {
            texts.push_back(item.text);
        }
    }
    return texts;
}

TEST_F(Translation, TheTrayMenuAndTheStatusWindowsMenu) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TRAY_MENU));
    EXPECT_EQ(TextsOf(*menu.GetSubMenu(0)), m_language->trayMenu);

    auto* dlg = new CKeepAliveDlg(nullptr);
    std::vector<std::string> standard = TextsOf(*dlg->GetSystemMenu(FALSE));
    standard.resize(std::min(standard.size(), m_language->systemMenu.size()));
    EXPECT_EQ(standard, m_language->systemMenu);
    dlg->OnExit();
}

// The sheet as the Options command shows it, Qt's standard buttons in the same language.
TEST_F(Translation, TheOptionsSheetsTitlePagesAndButtons) {
    auto* dlg = new CKeepAliveDlg(nullptr);
    std::string title;
    std::vector<std::string> pages;
    std::vector<std::string> buttons;
    {
        ModalDriver driver({[&](QWidget* sheet) {
            title = sheet->windowTitle().toStdString();
            const auto* tabs = sheet->findChild<QTabWidget*>();
            for (int i = 0; tabs != nullptr && i < tabs->count(); ++i) {
                pages.push_back(tabs->tabText(i).toStdString());
            }
            for (const auto* button : sheet->findChildren<QPushButton*>()) {
                buttons.push_back(button->text().toStdString());
            }
            user::Press(sheet, m_language->sheetButtons[1].c_str());
        }});
        dlg->OnOptions();
    }
    dlg->OnExit();
    EXPECT_EQ(title, m_language->sheetTitle);
    EXPECT_EQ(pages, m_language->pages);
    EXPECT_EQ(buttons, m_language->sheetButtons);
}

// Each page's texts whole in the template's fixed places: a longer translation is cut off nowhere.
TEST_F(Translation, EveryTextOnTheSheetsPagesFitsItsControl) {
    auto* dlg = new CKeepAliveDlg(nullptr);
    std::vector<std::string> cut;
    const auto measure = [&cut](const QWidget* page) {
        for (const auto* label : page->findChildren<QLabel*>()) {
            if (label->fontMetrics().size(Qt::TextShowMnemonic, label->text()).width() >
                label->width()) {
                cut.push_back(label->text().toStdString());
            }
        }
        for (const auto* button : page->findChildren<QAbstractButton*>()) {
            if (!qobject_cast<const QPushButton*>(button) &&
                button->sizeHint().width() > button->width()) {
                cut.push_back(button->text().toStdString());
            }
        }
        for (const auto* group : page->findChildren<QGroupBox*>()) {
            if (group->fontMetrics().size(Qt::TextShowMnemonic, group->title()).width() >
                group->width()) {
                cut.push_back(group->title().toStdString());
            }
        }
    };
    {
        ModalDriver driver({[&](QWidget* sheet) {
            auto* tabs = sheet->findChild<QTabWidget*>();
            for (int i = 0; tabs != nullptr && i < tabs->count(); ++i) {
                user::ChooseTab(sheet, i);
                measure(tabs->widget(i));
            }
            user::Press(sheet, m_language->sheetButtons[1].c_str());
        }});
        dlg->OnOptions();
    }
    dlg->OnExit();
    EXPECT_EQ(cut, std::vector<std::string>{});
}

// Alt and the letter a text marks; none for a text that marks none.
QKeySequence Mnemonic(const QString& text) {
    return QKeySequence::mnemonic(text);
}

// The controls of one page, or the items of one menu, each with the letter it marks.
class Shortcuts {
public:
    explicit Shortcuts(std::string place) : m_place(std::move(place)) {}

    void Add(const QString& text, bool required = true) {
        const QKeySequence key = Mnemonic(text);
        if (key.isEmpty()) {
            if (required) {
                ADD_FAILURE() << m_place << ": no shortcut in \"" << text.toStdString() << "\"";
            }
            return;
        }
        for (const auto& [other, otherText] : m_taken) {
            if (other == key) {
                ADD_FAILURE() << m_place << ": \"" << text.toStdString() << "\" and \""
                              << otherText.toStdString() << "\" share "
                              << key.toString().toStdString();
            }
        }
        m_taken.emplace_back(key, text);
    }

private:
    std::string m_place;
    std::vector<std::pair<QKeySequence, QString>> m_taken;
};

// Each page's labels, boxes and buttons, and each tray menu item, have an Alt+letter of their own
// in this language; the sheet's buttons, there on every page, take theirs from each page too.
TEST_F(Translation, EachControlOfAPageAndEachTrayMenuItemHasAShortcutOfItsOwn) {
    auto* dlg = new CKeepAliveDlg(nullptr);
    int pagesSeen = 0;
    {
        ModalDriver driver({[&](QWidget* sheet) {
            auto* tabs = sheet->findChild<QTabWidget*>();
            for (int i = 0; tabs != nullptr && i < tabs->count(); ++i) {
                user::ChooseTab(sheet, i);
                Shortcuts page(tabs->tabText(i).toStdString());
                for (const auto* button : sheet->findChildren<QPushButton*>()) {
                    if (!tabs->isAncestorOf(button)) {
                        page.Add(button->text(), false);
                    }
                }
                const QWidget* shown = tabs->widget(i);
                for (const auto* label : shown->findChildren<QLabel*>()) {
                    page.Add(label->text());
                }
                for (const auto* button : shown->findChildren<QAbstractButton*>()) {
                    page.Add(button->text());
                }
                for (const auto* group : shown->findChildren<QGroupBox*>()) {
                    page.Add(group->title());
                }
                ++pagesSeen;
            }
            user::Press(sheet, m_language->sheetButtons[1].c_str());
        }});
        dlg->OnOptions();
    }
    dlg->OnExit();
    EXPECT_EQ(pagesSeen, 3);

    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TRAY_MENU));
    Shortcuts tray("the tray menu");
    for (const std::string& text : TextsOf(*menu.GetSubMenu(0))) {
        tray.Add(QString::fromStdString(text));
    }

    // With no notification area the status window's menu offers the tray's commands too.
    RecordedTray().SetAvailable(false);
    auto* alone = new CKeepAliveDlg(nullptr);
    RecordedTray().SetAvailable(true);
    Shortcuts combined("the status window's menu without a tray");
    const std::vector<std::string> entries = TextsOf(*alone->GetSystemMenu(FALSE));
    for (const std::string& text : entries) {
        combined.Add(QString::fromStdString(text));
    }
    EXPECT_EQ(entries.size(), 8u);
    alone->OnExit();
}

TEST_F(Translation, AnErrorTextAndItsStatusLine) {
    EXPECT_EQ(CWinsockError().GetErrorText(10061), m_language->refused);
    EXPECT_EQ(ErrorLine(Echo, 10061), m_language->refusedLine);
}

TEST_F(Translation, AResponseTimeTipInTheUsersWordsAndNumbers) {
    const HourSummary hour{1, 0, std::chrono::microseconds(420), std::chrono::microseconds(420)};
    EXPECT_EQ(ResponseTimeTip(hour), m_language->responseTip);
}

// The History window's availability in the user's numbers.
TEST_F(Translation, TheHistoryWindowsAvailabilityInTheUsersNumbers) {
    const WallClock::time_point now = WallClock::now();
    LinkHistory history(kTagServiceCount);
    for (int i = 0; i < 200; ++i) {
        history.Add(Echo, now, i >= 13, i >= 13 ? 0 : 10061, std::chrono::microseconds(500));
    }
    HistoryWindow window(
        history, [] { return std::vector<int>{Echo}; }, [now] { return now; });
    window.Show();
    ASSERT_NE(window.Widget(), nullptr);
    std::vector<std::string> lines;
    for (const QLabel* label : window.Widget()->findChildren<QLabel*>()) {
        lines.push_back(label->text().toStdString());
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), m_language->availability), lines.end())
        << testing::PrintToString(lines);
}

// A --check line a person reads takes the user's decimal mark; the performance data, read by
// monitoring systems, stays C's.
TEST_F(Translation, ACheckLineInTheUsersNumbersItsPerformanceDataInCs) {
    const CheckReport report =
        ReportCheck("localhost", {CheckOutcome{Echo, MAKELPARAM(1, 0), ResponseTime(412)}});
    EXPECT_EQ(report.text, "TETHRIN OK - 1 of 1 services connected to localhost | echo=0.412ms\n" +
                               ConnectedLine(Echo) + m_language->checkTime + "\n");
}

// The help window takes the page's title, which is the one marked for translation.
TEST_F(Translation, TheHelpWindowsTitle) {
    HelpWindow window;
    ASSERT_TRUE(window.Show(TETHRIN_HELP_PAGE));
    std::string shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* browser = qobject_cast<QTextBrowser*>(widget); browser != nullptr) {
            EXPECT_EQ(browser->documentTitle().toStdString(), kHelpPageTitle);
            shown = browser->windowTitle().toStdString();
        }
    }
    EXPECT_EQ(shown, m_language->helpTitle);
}

// The Help command opens the page in the user's language, whose pictures and links a reader
// meets by their alternative texts and their words, and which needs no scrolling sideways.
TEST_F(Translation, TheHelpPageInTheUsersLanguageWithItsPicturesAndLinksForAReader) {
    BrowserHelpViewer viewer({}, TETHRIN_PROGRAM);
    viewer.Show(0, HELP_FINDER);
    QTextBrowser* browser = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* shown = qobject_cast<QTextBrowser*>(widget); shown && shown->isVisible()) {
            browser = shown;
        }
    }
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->source().fileName().toStdString(), m_language->helpPage);
    EXPECT_EQ(browser->windowTitle().toStdString(), m_language->helpTitle);

    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(browser->viewport());
    ASSERT_NE(page, nullptr);
    std::vector<std::string> links;
    std::vector<std::string> pictures;
    for (int i = 0; i < page->childCount(); ++i) {
        QAccessibleInterface* child = page->child(i);
        ASSERT_NE(child, nullptr);
        const std::string name = child->text(QAccessible::Name).toStdString();
        (child->role() == QAccessible::Link ? links : pictures).push_back(name);
        EXPECT_EQ(child->parent(), page);
    }
    EXPECT_EQ(pictures.size(), 12u);
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), std::string()), 0)
        << testing::PrintToString(pictures);
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(links.front(), m_language->firstHelpLink);

    // As it opens, the page has no scrolling sideways.
    ASSERT_TRUE(
        ProcessEventsUntil([browser] { return browser->verticalScrollBar()->maximum() > 0; }));
    EXPECT_EQ(browser->horizontalScrollBar()->maximum(), 0);

    // Pressing a link follows it, as Enter on it does: the page moves on to its section.
    QAccessibleActionInterface* press = page->child(0)->actionInterface();
    ASSERT_NE(press, nullptr);
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(
        ProcessEventsUntil([browser] { return browser->verticalScrollBar()->value() > 0; }));
    browser->close();
}

// Data is the same in every language: what the probes send, the default host, the name, and the
// settings file's sections and keys as an OK of the sheet writes them.
TEST_F(Translation, DataAndTheSettingsFileAreTheSameInEveryLanguage) {
    EXPECT_EQ(LoadString(IDS_PROBE_PAYLOAD), "012345abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(LoadString(IDS_DEFAULT_HOST), "localhost");
    EXPECT_EQ(LoadString(AFX_IDS_APP_TITLE), "Tethrin");

    auto* dlg = new CKeepAliveDlg(nullptr);
    {
        ModalDriver driver({[this](QWidget* sheet) {
            user::ChooseTab(sheet, 1);
            user::Press(sheet, m_language->sheetButtons[0].c_str());
        }});
        dlg->OnOptions();
    }
    dlg->OnExit();
    const std::string file = ReadWholeFile(AfxGetApp()->ProfilePath());
    for (const char* line :
         {"[Properties]\n", "Default Host=localhost\n", "Automatic=0\n", "[Hosts]\n",
          "Host0=localhost\n", "[Advanced]\n", "Echo=1\n", "Time Server=0\n", "All Services=0\n"}) {
        EXPECT_NE(file.find(line), std::string::npos) << line << " in:\n" << file;
    }
}

}  // namespace
