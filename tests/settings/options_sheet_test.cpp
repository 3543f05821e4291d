// SPDX-License-Identifier: GPL-3.0-or-later
// The Options sheet as a user meets it: the Options command on the main window, keys typed into
// its boxes, tabs and buttons clicked, and what the profile file holds afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/keepalive_dlg.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "system/profile_replace_testing.h"
#include "system/profile_text.h"
#include "tests/support/file_text.h"
#include "tests/support/modal_driver.h"
#include "tests/support/per_service.h"
#include "tests/support/process_events.h"
#include "tests/support/settings_file.h"
#include "winapi/message_box.h"
#include "winapi/message_box_testing.h"
#include "winapi/version.h"
#include "winapi/version_testing.h"
#include "winapi/win_app.h"

namespace {

using namespace std::chrono_literals;
using Step = ModalDriver::Step;
namespace fs = std::filesystem;

// Drives the sheet through its real widgets and then compares the profile file and the recorded
// message boxes with what should have come of it. A test prepares the file, passes a list of steps
// to Options, and gets control back when the sheet has closed for good. ModalDriver hands each
// showing of the sheet the next step, so a refused OK that brings the sheet back needs a further
// step. Checks on the sheet stand inside the steps, checks on what was stored after them. Values
// listed per service follow the order of these six labels.
constexpr auto kServiceBoxes =
    PerService<const char*>({"Echo", "Discard", "FTP", "Telnet", "SMTP", "Time Server"});
// Labels are written without the mnemonic's ampersand, which Labelled strips from the widget's
// text before it compares.
constexpr const char* kAllServices = "All Services (Not Recommended)";
constexpr const char* kManual = "Manual (Recommended for Windows 95 Users)";
constexpr const char* kAutomatic = "Automatic (Recommended for Windows NT Users)";

// The sheet's widgets, found as a user finds them: by kind and by label.
QComboBox* HostBox(QWidget* sheet) {
    // Takes the first combo box found in the sheet, so the host's has to stay the first.
    return sheet->findChild<QComboBox*>();
}

QLineEdit* IntervalBox(QWidget* sheet) {
    // An editable combo box holds a line edit of its own, so edits whose parent is a combo box are
    // passed over. The Notifications page has a plain edit too, and the interval is found before
    // it as long as the Properties page comes first.
    for (auto* edit : sheet->findChildren<QLineEdit*>()) {
        if (qobject_cast<QComboBox*>(edit->parentWidget()) == nullptr) {
            return edit;
        }
    }
    return nullptr;
}

// The control whose text reads `text`, its mnemonic's marker aside.
QAbstractButton* Labelled(QWidget* sheet, const char* text) {
    for (auto* button : sheet->findChildren<QAbstractButton*>()) {
        if (QString(button->text()).remove(QLatin1Char('&')) == QString::fromUtf8(text)) {
            return button;
        }
    }
    // The ASSERT macros need a function that returns void, so the failure is added here and null
    // returned.
    ADD_FAILURE() << "no control labelled " << text;
    return nullptr;
}

int ActiveTab(QWidget* sheet) {
    // 0 is the Properties page, 1 Advanced and 2 Notifications.
    return sheet->findChild<QTabWidget*>()->currentIndex();
}

QStringList HistoryShown(QWidget* sheet) {
    QStringList entries;
    // Lists the drop-down's entries in the order shown; the text in the edit part is not taken for
    // one.
    for (int i = 0; i < HostBox(sheet)->count(); ++i) {
        entries << HostBox(sheet)->itemText(i);
    }
    return entries;
}

class OptionsSheet : public testing::Test {
protected:
    void SetUp() override {
        // A main window that is stopped, so that nothing is probed; then no file at all.
        RemoveSettingsFile(Path());
        AfxGetApp()->WriteProfileInt(kSectionProperties, kKeyAutomatic, 0);
        m_dlg = new CKeepAliveDlg(nullptr);
        // The dialog has been made with Automatic at 0 by now, so the file can go without the
        // probing starting.
        RemoveSettingsFile(Path());
    }

    void TearDown() override { m_dlg->OnExit(); }

    static const std::string& Path() { return AfxGetApp()->ProfilePath(); }
    static std::string File() { return ReadWholeFile(Path()); }
    static void HandEdit(const std::string& text) { HandEditSettingsFile(Path(), text); }

    // A value as the file holds it, or none.
    static std::optional<std::string> Stored(const char* section, const char* key) {
        // Parsed from the file itself and not asked of the application, so that what reached the
        // disk is what gets checked.
        const std::string text = File();
        const ParsedProfile parsed = ParseProfile(text);
        const std::string* value = parsed.Find(section, key);
        // Copied out, as the pointer leads into parsed, whose life ends here.
        return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
    }

    // The Options command, with one step for each time the sheet shows.
    void Options(std::vector<Step> steps) {
        // The driver must exist before OnOptions, which does not return until the sheet is closed;
        // the steps run from inside that call.
        ModalDriver driver(std::move(steps));
        m_dlg->OnOptions();
    }

    // Collects over the whole test, so a second Options call adds to the count unless Clear is
    // called in between.
    MessageBoxRecorder m_boxes;
    CKeepAliveDlg* m_dlg = nullptr;
};

TEST_F(OptionsSheet, AnEmptyHostIsRefusedAndTheSheetComesBackWithTheStoredHost) {
    HandEdit("[Properties]\nDefault Host=stored.example\n");
    const std::string before = File();
    Options({
        [](QWidget* sheet) {
            EXPECT_EQ(HostBox(sheet)->currentText(), QString("stored.example"));
            user::Retype(IntervalBox(sheet), "45");
            user::Retype(HostBox(sheet), "");
            user::Press(sheet, "OK");
        },
        [&](QWidget* sheet) {
            ASSERT_EQ(m_boxes.Boxes().size(), 1u);
            EXPECT_EQ(m_boxes.Boxes()[0].text, "No host entered. Please enter a valid host.");
            EXPECT_EQ(m_boxes.Boxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_EQ(m_boxes.Boxes()[0].caption, "Tethrin");
            EXPECT_EQ(HostBox(sheet)->currentText(), QString("stored.example"));
            // The interval passed its own check before the empty host was refused, so the sheet
            // keeps the 45 while the host goes back to the stored one. Cancel then drops the 45 as
            // well, and the file stays as it was.
            EXPECT_EQ(IntervalBox(sheet)->text(), QString("45")) << "the last validated one";
            user::Press(sheet, "Cancel");
        },
    });
    EXPECT_EQ(File(), before);
}

// The user pressed OK and was told it did not take: nothing of the sheet is stored, the
// Advanced page's marks included, and the sheet comes back as it opened.
TEST_F(OptionsSheet, ARefusedOkStoresNeitherPage) {
    Options({
        [](QWidget* sheet) {
            // The Advanced page is opened and marked first, so the refusal has the changes of two
            // pages to hold back.
            user::ChooseTab(sheet, 1);
            user::Tick(Labelled(sheet, "FTP"));
            user::ChooseTab(sheet, 0);
            user::Retype(HostBox(sheet), "");
            user::Press(sheet, "OK");
        },
        [](QWidget* sheet) {
            user::ChooseTab(sheet, 1);
            EXPECT_FALSE(Labelled(sheet, "FTP")->isChecked());
            user::Press(sheet, "Cancel");
        },
    });
    EXPECT_EQ(File(), "") << "no file was made";
    EXPECT_EQ(m_boxes.Boxes().size(), 1u);
}

TEST_F(OptionsSheet, AHostOfBlanksOnlyIsStoredAsTyped) {
    Options({[](QWidget* sheet) {
        // Blanks do not count as an empty host, so no message comes. The raw lines are looked for
        // below, to see that the three blanks reached the file uncut.
        user::Retype(HostBox(sheet), "   ");
        user::Press(sheet, "OK");
    }});
    EXPECT_NE(File().find("Default Host=   \n"), std::string::npos) << File();
    EXPECT_NE(File().find("Host0=   \n"), std::string::npos) << File();
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(OptionsSheet, ANewHostIsInTheHistoryAtItsSortedPlaceNextTime) {
    HandEdit("[Hosts]\nHost0=alpha.example\nHost1=zulu.example\n");
    Options({[](QWidget* sheet) {
        EXPECT_EQ(HistoryShown(sheet), (QStringList{"alpha.example", "zulu.example"}));
        // In byte order Mike would come before alpha. It lands between alpha and zulu because case
        // does not count, and zulu moves from Host1 to Host2.
        user::Retype(HostBox(sheet), "Mike.example");
        user::Press(sheet, "OK");
    }});
    EXPECT_EQ(Stored(kSectionHosts, "Host0"), "alpha.example");
    EXPECT_EQ(Stored(kSectionHosts, "Host1"), "Mike.example");
    EXPECT_EQ(Stored(kSectionHosts, "Host2"), "zulu.example");
    Options({[](QWidget* sheet) {
        EXPECT_EQ(HistoryShown(sheet),
                  (QStringList{"alpha.example", "Mike.example", "zulu.example"}));
        EXPECT_EQ(HostBox(sheet)->currentText(), QString("Mike.example"));
        user::Press(sheet, "Cancel");
    }});
}

TEST_F(OptionsSheet, AHostDifferingOnlyInCaseIsStoredAsTypedWithNoSecondEntry) {
    HandEdit("[Hosts]\nHost0=Example.com\n");
    Options({[](QWidget* sheet) {
        // The spelling typed becomes the default host, while the history finds its entry without
        // regard to case and keeps the old spelling.
        user::Retype(HostBox(sheet), "EXAMPLE.COM");
        user::Press(sheet, "OK");
    }});
    EXPECT_EQ(Stored(kSectionProperties, kKeyDefaultHost), "EXAMPLE.COM");
    EXPECT_EQ(Stored(kSectionHosts, "Host0"), "Example.com");
    EXPECT_EQ(Stored(kSectionHosts, "Host1"), std::nullopt);
}

TEST_F(OptionsSheet, TheHostBoxTakesNoMoreThanOkReadsAndNoLineBreak) {
    const std::string longest(127, 'h');
    Options({
        [&](QWidget* sheet) {
            // 130 characters are typed and the box keeps the first 127, the length at which the
            // history also cuts its entries.
            user::Retype(HostBox(sheet), QString::fromStdString(longest + "xyz"));
            EXPECT_EQ(HostBox(sheet)->currentText().toStdString(), longest);
            user::Press(sheet, "OK");
        },
    });
    EXPECT_EQ(Stored(kSectionProperties, kKeyDefaultHost), longest);

    QGuiApplication::clipboard()->setText("pasted.example\r\n");
    Options({
        [](QWidget* sheet) {
            user::Retype(HostBox(sheet), "");
            // The key goes to the line edit inside the combo box, which does the pasting. A line
            // break let through would end the key's line in the file too early.
            user::PressKey(HostBox(sheet)->lineEdit(), Qt::Key_V, Qt::ControlModifier);
            user::Press(sheet, "OK");
        },
    });
    EXPECT_EQ(Stored(kSectionProperties, kKeyDefaultHost), "pasted.example");
    EXPECT_EQ(File().find('\r'), std::string::npos);
}

struct RefusedInterval {
    const char* text;
    bool byTab;  // left by choosing the Advanced tab, or by OK
};

// The same text is tried by OK and by a change of tab, as either one leaves the page and has to
// run the check.
class OptionsSheetInterval : public OptionsSheet,
                             public testing::WithParamInterface<RefusedInterval> {};

TEST_P(OptionsSheetInterval, TextThatIsNoPositiveIntegerIsRefusedAndThePageStays) {
    Options({[](QWidget* sheet) {
        user::Retype(IntervalBox(sheet), QString::fromUtf8(GetParam().text));
        if (GetParam().byTab) {
            user::ChooseTab(sheet, 1);
        } else {
            user::Press(sheet, "OK");
            // Leaves an OK that was wrongly accepted time to close the sheet before its visibility
            // is checked.
            ProcessEventsFor(50ms);
        }
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(ActiveTab(sheet), 0);
        // The focus goes back to the box at fault. The Cancel after it checks nothing, which is
        // why a single message is expected below.
        EXPECT_EQ(sheet->focusWidget(), IntervalBox(sheet));
        user::Press(sheet, "Cancel");
    }});
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "Please enter a positive integer.");
    EXPECT_EQ(File(), "");
}

// The 12a shows that leading digits are not enough: the whole text has to be a number.
INSTANTIATE_TEST_SUITE_P(Texts, OptionsSheetInterval,
                         testing::Values(RefusedInterval{"abc", false},
                                         RefusedInterval{"abc", true},
                                         RefusedInterval{"12a", false},
                                         RefusedInterval{"12a", true}, RefusedInterval{"", false},
                                         RefusedInterval{"", true}));

TEST_F(OptionsSheet, AnIntervalOfZeroOrWithBlanksAroundIsStoredAsTheNumber) {
    const struct {
        const char* typed;
        // Zero is accepted, blanks around the digits are dropped, and a number past the signed
        // 32-bit range wraps: 3000000000 - 4294967296 = -1294967296.
        const char* stored;
    } cases[] = {{"0", "0"}, {" 30 ", "30"}, {"3000000000", "-1294967296"}};
    // The cases share one file, so the second and third also have to replace the value stored by
    // the one before.
    for (const auto& c : cases) {
        Options({[&](QWidget* sheet) {
            user::Retype(IntervalBox(sheet), c.typed);
            user::Press(sheet, "OK");
        }});
        EXPECT_EQ(Stored(kSectionProperties, kKeyInterval), c.stored) << c.typed;
    }
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(OptionsSheet, WithNoFileTheModeFollowsTheSystemAndTheAdvancedPageItsDefaults) {
    struct Case {
        // Empty leaves the system's own version in force.
        std::optional<DWORD> version;
        const char* checked;
        const char* unchecked;
    };
    const Case cases[] = {
        {std::nullopt, kAutomatic, kManual},  // this system: not of the Windows 95 family
        {0x80000004, kManual, kAutomatic},
    };
    for (const Case& c : cases) {
        // Made anew in each round, so the version set for one case is gone before the next.
        std::optional<ScopedVersion> version;
        if (c.version) {
            version.emplace(*c.version);
        }
        Options({[&](QWidget* sheet) {
            EXPECT_TRUE(Labelled(sheet, c.checked)->isChecked()) << c.checked;
            EXPECT_FALSE(Labelled(sheet, c.unchecked)->isChecked()) << c.unchecked;
            EXPECT_EQ(HostBox(sheet)->currentText(), QString("localhost"));
            EXPECT_EQ(IntervalBox(sheet)->text(), QString("60"));
            EXPECT_EQ(HostBox(sheet)->count(), 0);
            EXPECT_EQ(sheet->focusWidget(), HostBox(sheet)) << "the first box takes the focus";
            user::ChooseTab(sheet, 1);
            for (const char* box : kServiceBoxes) {
                // Echo is the one service checked by default.
                EXPECT_EQ(Labelled(sheet, box)->isChecked(), std::string(box) == "Echo") << box;
                EXPECT_TRUE(Labelled(sheet, box)->isEnabled()) << box;
            }
            EXPECT_FALSE(Labelled(sheet, kAllServices)->isChecked());
            user::Press(sheet, "Cancel");
        }});
    }
    // Cancel writes none of the defaults that were shown, so there is still no file after both
    // rounds.
    EXPECT_EQ(File(), "");
}

TEST_F(OptionsSheet, OkOnTheAdvancedPageStillAppliesTheProperties) {
    Options({[](QWidget* sheet) {
        user::Retype(HostBox(sheet), "new.example");
        user::Retype(IntervalBox(sheet), "5");
        user::Tick(Labelled(sheet, kManual));
        user::ChooseTab(sheet, 1);
        user::Tick(Labelled(sheet, "SMTP"));
        // OK is pressed with the Advanced page in front; the Properties page, left by its tab,
        // still has to store its three values and the new history entry.
        user::Press(sheet, "OK");
    }});
    EXPECT_EQ(Stored(kSectionProperties, kKeyDefaultHost), "new.example");
    EXPECT_EQ(Stored(kSectionProperties, kKeyInterval), "5");
    EXPECT_EQ(Stored(kSectionProperties, kKeyAutomatic), "0");
    EXPECT_EQ(Stored(kSectionHosts, "Host0"), "new.example");
    // The first 1 is Echo, on by default and stored with the rest because the page was opened; the
    // other is the SMTP ticked above.
    const auto expected = PerService<const char*>({"1", "0", "0", "0", "1", "0"});
    for (int i = 0; i < kTagServiceCount; ++i) {
        EXPECT_EQ(Stored(kSectionAdvanced, kTagServices[i].profileKey), expected[i])
            << kTagServices[i].profileKey;
    }
    EXPECT_EQ(Stored(kSectionAdvanced, kKeyAllServices), "0");
}

std::array<bool, kTagServiceCount> Marks(QWidget* sheet) {
    std::array<bool, kTagServiceCount> marks{};
    for (std::size_t i = 0; i < marks.size(); ++i) {
        // Read by index, so the result can be compared with a PerService list. A greyed box still
        // answers with its mark.
        marks[i] = Labelled(sheet, kServiceBoxes[i])->isChecked();
    }
    return marks;
}

bool ServiceBoxesEnabled(QWidget* sheet, bool enabled) {
    // Asks whether the group and the six boxes are all in the given state. With some boxes greyed
    // and some not, the answer is false for either state, so a false for one is no proof of the
    // other. A sheet without any group box is false from the start.
    bool all = sheet->findChild<QGroupBox*>() != nullptr;
    for (auto* group : sheet->findChildren<QGroupBox*>()) {
        if (QString(group->title()).remove(QLatin1Char('&')) == QString("Tag Services")) {
            all = all && group->isEnabled() == enabled;
        }
    }
    for (const char* box : kServiceBoxes) {
        all = all && Labelled(sheet, box)->isEnabled() == enabled;
    }
    return all;
}

TEST_F(OptionsSheet, AllServicesGreysTheBoxesKeepsTheirMarksAndStoresAllSix) {
    const auto chosen = PerService<bool>({true, false, true, false, false, false});  // Echo, FTP
    Options({[&](QWidget* sheet) {
        user::ChooseTab(sheet, 1);
        user::Tick(Labelled(sheet, "FTP"));
        user::Tick(Labelled(sheet, kAllServices));
        // Lets events run until the greying shows, as it may come after the click. The marks are
        // compared after that, so they tell what the greying did to them.
        EXPECT_TRUE(ProcessEventsUntil([&] { return ServiceBoxesEnabled(sheet, false); }));
        EXPECT_EQ(Marks(sheet), chosen);
        user::Tick(Labelled(sheet, "Telnet"));  // greyed: the click does nothing
        EXPECT_EQ(Marks(sheet), chosen);
        user::Press(sheet, "OK");
    }});
    // All Services wins over the marks: Discard is stored as 1 although its box was not checked.
    for (const TagServiceInfo& service : kTagServices) {
        EXPECT_EQ(Stored(kSectionAdvanced, service.profileKey), "1") << service.profileKey;
    }
    EXPECT_EQ(Stored(kSectionAdvanced, kKeyAllServices), "1");

    // Next time all seven are checked and the six greyed; unchecking All Services gives them
    // back as they are, all six selected.
    Options({[](QWidget* sheet) {
        user::ChooseTab(sheet, 1);
        EXPECT_TRUE(Labelled(sheet, kAllServices)->isChecked());
        // The file now holds 1 for all six, so the earlier choice of Echo and FTP is gone and
        // cannot come back.
        EXPECT_EQ(Marks(sheet), PerService<bool>({true, true, true, true, true, true}));
        EXPECT_TRUE(ServiceBoxesEnabled(sheet, false));
        user::Tick(Labelled(sheet, kAllServices));
        EXPECT_TRUE(ProcessEventsUntil([&] { return ServiceBoxesEnabled(sheet, true); }));
        user::Press(sheet, "OK");
    }});
    // With All Services off the marks themselves are stored, and the six are still checked from
    // the file.
    for (const TagServiceInfo& service : kTagServices) {
        EXPECT_EQ(Stored(kSectionAdvanced, service.profileKey), "1") << service.profileKey;
    }
    EXPECT_EQ(Stored(kSectionAdvanced, kKeyAllServices), "0");
}

TEST_F(OptionsSheet, AllServicesUncheckedBeforeOkStoresTheMarksAsTheyWere) {
    Options({[](QWidget* sheet) {
        user::ChooseTab(sheet, 1);
        // Unticks Echo, which is on by default, so that Time Server is the one mark left.
        user::Tick(Labelled(sheet, "Echo"));
        user::Tick(Labelled(sheet, "Time Server"));
        user::Tick(Labelled(sheet, kAllServices));
        EXPECT_TRUE(ProcessEventsUntil([&] { return ServiceBoxesEnabled(sheet, false); }));
        // No OK came in between, so the six have not been turned on in the file or in the sheet,
        // and the marks chosen before the greying are what OK stores.
        user::Tick(Labelled(sheet, kAllServices));
        EXPECT_TRUE(ProcessEventsUntil([&] { return ServiceBoxesEnabled(sheet, true); }));
        EXPECT_EQ(Marks(sheet), PerService<bool>({false, false, false, false, false, true}));
        user::Press(sheet, "OK");
    }});
    const auto expected = PerService<const char*>({"0", "0", "0", "0", "0", "1"});
    for (int i = 0; i < kTagServiceCount; ++i) {
        EXPECT_EQ(Stored(kSectionAdvanced, kTagServices[i].profileKey), expected[i])
            << kTagServices[i].profileKey;
    }
    EXPECT_EQ(Stored(kSectionAdvanced, kKeyAllServices), "0");
}

TEST_F(OptionsSheet, AServiceKeyOfTwoShowsUncheckedAndIsStoredAsZero) {
    // A 2 does not count as checked for these keys, unlike Automatic, where any value but 0 means
    // on. An OK with the page opened writes the shown state back, so FTP's 2 becomes 0.
    HandEdit("[Advanced]\nFTP=2\nEcho=1\nAll Services=2\n");
    Options({[](QWidget* sheet) {
        user::ChooseTab(sheet, 1);
        EXPECT_EQ(Marks(sheet), PerService<bool>({true, false, false, false, false, false}));
        EXPECT_FALSE(Labelled(sheet, kAllServices)->isChecked());
        user::Press(sheet, "OK");
    }});
    EXPECT_EQ(Stored(kSectionAdvanced, kTagServices[Ftp].profileKey), "0");
    EXPECT_EQ(Stored(kSectionAdvanced, kKeyAllServices), "0");
}

// Hand edits survive an OK: comments, unknown keys and sections, and an Advanced section the
// user never opened, which OK leaves exactly as it was.
TEST_F(OptionsSheet, AnOkKeepsWhatItDoesNotWriteAsItWas) {
    // With the page opened, an OK would turn this FTP=2 into 0 and add the All Services key, so
    // either change would show that the unopened page had been written.
    const std::string advanced = "[Advanced]\n; hand-picked\nFTP=2\nEcho=0\nColour=blue\n";
    HandEdit("; my settings\n[Properties]\nDefault Host=old.example\nNote=keep me\n\n" + advanced +
             "[Elsewhere]\nkey=value\n");
    Options({[](QWidget* sheet) {
        user::Retype(HostBox(sheet), "new.example");
        user::Press(sheet, "OK");
    }});
    const std::string file = File();
    // rfind from position 0 can match at the start alone, so this also shows that nothing was put
    // before the first comment.
    EXPECT_EQ(file.rfind("; my settings\n[Properties]\n", 0), 0u) << file;
    EXPECT_NE(file.find("Note=keep me\n"), std::string::npos) << file;
    // The block is matched together with the section after it, so a key added at its end would be
    // noticed too.
    EXPECT_NE(file.find(advanced + "[Elsewhere]\nkey=value\n"), std::string::npos) << file;
    EXPECT_EQ(Stored(kSectionProperties, kKeyDefaultHost), "new.example");
    EXPECT_EQ(Stored(kSectionAdvanced, kKeyAllServices), std::nullopt);
}

// Every key of both pages and the history reach the file in one replacement of it.
TEST_F(OptionsSheet, AnOkIsOneReplacementOfTheFile) {
    HandEdit("[Properties]\nDefault Host=old.example\n[Hosts]\nHost0=old.example\n");
    // Taken after the hand edit, so the difference covers the OK alone.
    const unsigned long long before = ProfileReplacements();
    Options({[](QWidget* sheet) {
        user::Retype(HostBox(sheet), "new.example");
        user::ChooseTab(sheet, 1);
        user::Tick(Labelled(sheet, "FTP"));
        user::Press(sheet, "OK");
    }});
    EXPECT_EQ(ProfileReplacements(), before + 1);
    EXPECT_EQ(Stored(kSectionProperties, kKeyDefaultHost), "new.example");
    // new.example sorts before old.example and takes Host0, which moves the old host to Host1.
    EXPECT_EQ(Stored(kSectionHosts, "Host1"), "old.example");
    EXPECT_EQ(Stored(kSectionAdvanced, kTagServices[Ftp].profileKey), "1");
    // Asked of the application as well, whose view has to agree with the file just replaced.
    EXPECT_EQ(AfxGetApp()->GetProfileString(kSectionProperties, kKeyDefaultHost), "new.example");
}

// The user is told that the choice was not stored, and where and why; nothing of it is stored
// and the program goes on with what the file holds.
TEST_F(OptionsSheet, AnOkThatCannotBeStoredIsSaidAndStoresNothing) {
    HandEdit("[Properties]\nDefault Host=old.example\nInterval=30\nAutomatic=0\n");
    const std::string before = File();
    const fs::path config = fs::path(Path()).parent_path();
    const char* home = std::getenv("HOME");
    // Copied before setenv is called, which may invalidate the pointer that getenv gave.
    const std::string previousHome = home != nullptr ? home : "";
    // With HOME set to the folder above the settings folder, the path in the message is shortened
    // to one that starts with ~/, and the test can build it from the last two names.
    setenv("HOME", config.parent_path().c_str(), 1);
    // A folder in the lock file's place: no write can take the lock.
    const fs::path lock = config / ("." + fs::path(Path()).filename().string() + ".lock");
    // An earlier write may have left a plain file of this name, and create_directory would then
    // fail.
    fs::remove(lock);
    ASSERT_TRUE(fs::create_directory(lock));
    Options({[](QWidget* sheet) {
        user::Retype(HostBox(sheet), "new.example");
        user::Retype(IntervalBox(sheet), "5");
        user::Tick(Labelled(sheet, kAutomatic));
        user::ChooseTab(sheet, 1);
        user::Tick(Labelled(sheet, "FTP"));
        user::Press(sheet, "OK");
    }});
    // As long as the folder stands no write can take the lock, in the tests that follow either.
    fs::remove(lock);
    setenv("HOME", previousHome.c_str(), 1);
    EXPECT_EQ(File(), before);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text,
              "Tethrin could not save the settings to ~/" + config.filename().string() + "/" +
                  fs::path(Path()).filename().string() +
                  ": Is a directory. The settings in force are unchanged.");
    EXPECT_EQ(m_boxes.Boxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(AfxGetApp()->GetProfileString(kSectionProperties, kKeyDefaultHost), "old.example");
    // The file's 30 s in milliseconds; the 5 typed into the sheet would have given 5'000. The
    // service stays stopped as well, although Automatic was ticked.
    EXPECT_EQ(m_dlg->m_nIntervalMs, 30'000u);
    EXPECT_EQ(m_dlg->m_bRunning, 0);
}

// The rerun after a refused host goes on as long as the host stays empty.
TEST_F(OptionsSheet, EachOkRefusedForAnEmptyHostShowsTheSheetAgain) {
    const auto refuse = [](QWidget* sheet) {
        user::Retype(HostBox(sheet), "");
        user::Press(sheet, "OK");
    };
    // Three showings need three steps: two that are refused and one that is accepted.
    Options({refuse, refuse, [](QWidget* sheet) {
                 user::Retype(HostBox(sheet), "third.example");
                 user::Press(sheet, "OK");
             }});
    // One message for each refusal; the third OK gives none.
    EXPECT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(Stored(kSectionProperties, kKeyDefaultHost), "third.example");
}

// Any value but 0 runs the service by itself, so the sheet shows it as Automatic, and an OK
// keeps it running.
TEST_F(OptionsSheet, AnAutomaticOfTwoShowsAutomaticAndAnOkKeepsTheServiceRunning) {
    HandEdit("[Properties]\nAutomatic=2\n");
    Options({[](QWidget* sheet) {
        EXPECT_TRUE(Labelled(sheet, kAutomatic)->isChecked());
        EXPECT_FALSE(Labelled(sheet, kManual)->isChecked());
        user::Press(sheet, "OK");
    }});
    // The 2 is not kept: OK writes the checked button's own value, which is 1 for Automatic.
    EXPECT_EQ(Stored(kSectionProperties, kKeyAutomatic), "1");
    EXPECT_EQ(m_dlg->m_bRunning, 1);
}

// The Notifications page.
constexpr int kNotificationsTab = 2;
constexpr const char* kLinkDown = "Tell me when the link goes down";
constexpr const char* kLinkBack = "and when it is back";
constexpr const char* kEachService = "also for each service";

QLineEdit* FailedChecksBox(QWidget* sheet) {
    // Searches this one page, as a search of the whole sheet would come upon the edits of the host
    // and the interval too.
    return sheet->findChild<QTabWidget*>()->widget(kNotificationsTab)->findChild<QLineEdit*>();
}

// The count and the two boxes that go with the first one.
bool LinkDetailsEnabled(QWidget* sheet, bool enabled) {
    // As with ServiceBoxesEnabled, a mix of greyed and usable controls is false for either state.
    return FailedChecksBox(sheet)->isEnabled() == enabled &&
           Labelled(sheet, kLinkBack)->isEnabled() == enabled &&
           Labelled(sheet, kEachService)->isEnabled() == enabled;
}

TEST_F(OptionsSheet, TheNotificationsPageOpensWithItsDefaultsAndCancelStoresNothing) {
    Options({[](QWidget* sheet) {
        EXPECT_EQ(sheet->findChild<QTabWidget*>()->tabText(kNotificationsTab),
                  QString("Notifications"));
        user::ChooseTab(sheet, kNotificationsTab);
        EXPECT_TRUE(Labelled(sheet, kLinkDown)->isChecked());
        EXPECT_EQ(FailedChecksBox(sheet)->text(), QString("3"));
        EXPECT_TRUE(Labelled(sheet, kLinkBack)->isChecked());
        EXPECT_FALSE(Labelled(sheet, kEachService)->isChecked());
        EXPECT_TRUE(LinkDetailsEnabled(sheet, true));
        user::Tick(Labelled(sheet, kEachService));
        // An OK would store this count and the mark above, so the missing file shows that Cancel
        // drops them.
        user::Retype(FailedChecksBox(sheet), "7");
        user::Press(sheet, "Cancel");
    }});
    EXPECT_EQ(File(), "");
}

TEST_F(OptionsSheet, WithoutTheLinksNoticeItsDetailsAreGreyedKeptAndStoredWithThePages) {
    Options({[](QWidget* sheet) {
        user::Retype(HostBox(sheet), "gateway.example.net");
        user::ChooseTab(sheet, kNotificationsTab);
        // The blanks around the count are dropped on storing, as they are for the interval.
        user::Retype(FailedChecksBox(sheet), " 5 ");
        user::Tick(Labelled(sheet, kEachService));
        // Unticks the notice, which is on by default. The count and the mark above are changed
        // first, because greyed controls take no input.
        user::Tick(Labelled(sheet, kLinkDown));
        EXPECT_TRUE(ProcessEventsUntil([&] { return LinkDetailsEnabled(sheet, false); }));
        user::Tick(Labelled(sheet, kLinkBack));  // greyed: the click does nothing
        EXPECT_TRUE(Labelled(sheet, kLinkBack)->isChecked());
        user::Press(sheet, "OK");
    }});
    EXPECT_EQ(Stored(kSectionProperties, kKeyDefaultHost), "gateway.example.net");
    EXPECT_EQ(Stored(kSectionNotifications, kKeyLinkDown), "0");
    // Greyed does not mean cleared: the count and both marks are stored although the notice is
    // off, so they are still there when it is turned on again.
    EXPECT_EQ(Stored(kSectionNotifications, kKeyFailedChecks), "5");
    EXPECT_EQ(Stored(kSectionNotifications, kKeyLinkBack), "1");
    EXPECT_EQ(Stored(kSectionNotifications, kKeyEachService), "1");

    Options({[](QWidget* sheet) {
        user::ChooseTab(sheet, kNotificationsTab);
        EXPECT_FALSE(Labelled(sheet, kLinkDown)->isChecked());
        EXPECT_EQ(FailedChecksBox(sheet)->text(), QString("5"));
        EXPECT_TRUE(Labelled(sheet, kEachService)->isChecked());
        // Here the details are greyed from the stored 0 as the page opens, without a click.
        EXPECT_TRUE(LinkDetailsEnabled(sheet, false));
        user::Tick(Labelled(sheet, kLinkDown));
        EXPECT_TRUE(ProcessEventsUntil([&] { return LinkDetailsEnabled(sheet, true); }));
        user::Press(sheet, "OK");
    }});
    EXPECT_EQ(Stored(kSectionNotifications, kKeyLinkDown), "1");
}

TEST_F(OptionsSheet, ThePagesNotOpenedLeaveTheNotificationsSectionAlone) {
    Options({[](QWidget* sheet) {
        user::Retype(HostBox(sheet), "gateway.example.net");
        user::Press(sheet, "OK");
    }});
    EXPECT_EQ(Stored(kSectionProperties, kKeyDefaultHost), "gateway.example.net");
    // A page that was not opened writes none of its keys, not even its defaults.
    EXPECT_EQ(File().find("[Notifications]"), std::string::npos) << File();
}

struct FailedChecksText {
    const char* typed;
    const char* message;  // null: accepted, and stored as `stored`
    const char* stored;
};

class OptionsSheetFailedChecks : public OptionsSheet,
                                 public testing::WithParamInterface<FailedChecksText> {};

// Refused on leaving the page, by another tab or by OK, as the Properties page's interval is.
TEST_P(OptionsSheetFailedChecks, ACountOutsideOneToNinetyNineIsRefusedAndThePageStays) {
    const FailedChecksText& c = GetParam();
    // Each text goes through both ways of leaving the page. For an accepted text the round by OK
    // starts with the value that the round by tab has stored.
    for (const bool byTab : {true, false}) {
        Options({[&](QWidget* sheet) {
            user::ChooseTab(sheet, kNotificationsTab);
            user::Retype(FailedChecksBox(sheet), QString::fromUtf8(c.typed));
            if (byTab) {
                user::ChooseTab(sheet, 0);
            } else {
                user::Press(sheet, "OK");
                ProcessEventsFor(50ms);
            }
            if (c.message == nullptr) {
                if (byTab) {
                    EXPECT_EQ(ActiveTab(sheet), 0);
                    // Leaving the page by its tab checks the count but does not store it; that
                    // takes an OK.
                    user::Press(sheet, "OK");
                }
                // An accepted text ends here: the sheet has been told to close, so the checks
                // below, which expect the page to stay, do not apply.
                return;
            }
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_EQ(ActiveTab(sheet), kNotificationsTab);
            EXPECT_EQ(sheet->focusWidget(), FailedChecksBox(sheet));
            user::Press(sheet, "Cancel");
        }});
        if (c.message == nullptr) {
            EXPECT_TRUE(m_boxes.Boxes().empty());
            EXPECT_EQ(Stored(kSectionNotifications, kKeyFailedChecks), c.stored);
        } else {
            ASSERT_EQ(m_boxes.Boxes().size(), 1u) << (byTab ? "by tab" : "by OK");
            EXPECT_EQ(m_boxes.Boxes()[0].text, c.message);
            EXPECT_EQ(File(), "");
        }
        // Without this the second round of a refused text would find two messages instead of one.
        m_boxes.Clear();
    }
}

// 0 and 100 lie just outside the range, while 1 and 99 are its ends. Text that is no number gets a
// message of its own, apart from the one about the range.
INSTANTIATE_TEST_SUITE_P(
    Texts, OptionsSheetFailedChecks,
    testing::Values(FailedChecksText{"0", "Please enter an integer between 1 and 99.", nullptr},
                    FailedChecksText{"100", "Please enter an integer between 1 and 99.", nullptr},
                    FailedChecksText{"abc", "Please enter a positive integer.", nullptr},
                    FailedChecksText{"", "Please enter a positive integer.", nullptr},
                    FailedChecksText{"1", nullptr, "1"}, FailedChecksText{" 99 ", nullptr, "99"}));

// A hand-edited count the page would refuse shows as the nearest one in force.
TEST_F(OptionsSheet, AHandEditedCountOutOfRangeShowsAsTheOneInForce) {
    // Counts below 1 show as 1 and counts above 99 as 99, so 250 gives 99 and -4 gives 1.
    for (const auto& [stored, shown] : {std::pair{"0", "1"}, {"250", "99"}, {"-4", "1"}}) {
        HandEdit(std::string("[Notifications]\nFailed Checks=") + stored + "\n");
        Options({[&](QWidget* sheet) {
            user::ChooseTab(sheet, kNotificationsTab);
            EXPECT_EQ(FailedChecksBox(sheet)->text(), QString(shown)) << stored;
            user::Press(sheet, "Cancel");
        }});
    }
}

}  // namespace
