// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer: where it looks for the page, what it opens, and the message box that says where
// it looked when nothing could be opened (an opener that records); and the help window itself,
// offscreen, on the program's real page.
#include "winapi/help_viewer.h"
#include "system/help_pages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/process_events.h"
#include "winapi/message_box.h"
#include "winapi/message_box_testing.h"

namespace {

namespace fs = std::filesystem;

TEST(HelpPageCandidates, InstalledFolderFirstThenTheBuildsCopy) {
    EXPECT_EQ(HelpPageCandidates("/opt/tethrin/bin/tethrin"),
              (std::vector<std::string>{"/opt/tethrin/share/tethrin/help/tethrin.html",
                                        "/opt/tethrin/bin/help/tethrin.html"}));
    EXPECT_EQ(
        HelpPageCandidates("/usr/bin/other.bin"),
        (std::vector<std::string>{"/usr/share/other/help/other.html", "/usr/bin/help/other.html"}));
}

class BrowserHelp : public testing::Test {
protected:
    void SetUp() override {
        m_root = fs::path(std::getenv("XDG_CONFIG_HOME")) / "help_prefix";
        fs::remove_all(m_root);
        fs::create_directories(m_root / "bin");
        m_exe = (m_root / "bin" / "tethrin").string();
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::string Installed() const { return HelpPageCandidates(m_exe)[0]; }
    std::string BesideTheBuild() const { return HelpPageCandidates(m_exe)[1]; }

    static void Put(const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "<html></html>\n";
    }

    // Shows the help with an opener that records and answers `opens`.
    void Show(bool opens, UINT command = HELP_FINDER) {
        BrowserHelpViewer viewer(
            [this, opens](const std::string& path) {
                m_opened.push_back(path);
                return opens;
            },
            m_exe);
        viewer.Show(0, command);
    }

    fs::path m_root;
    std::string m_exe;
    std::vector<std::string> m_opened;
    MessageBoxRecorder m_boxes;
};

TEST_F(BrowserHelp, OpensTheFirstPageThatExists) {
    const struct {
        bool installed;
        bool besideTheBuild;
        int expected;  // index into the candidates
    } cases[] = {{true, true, 0}, {true, false, 0}, {false, true, 1}};
    for (const auto& c : cases) {
        fs::remove_all(m_root / "share");
        fs::remove_all(m_root / "bin" / "help");
        if (c.installed) {
            Put(Installed());
        }
        if (c.besideTheBuild) {
            Put(BesideTheBuild());
        }
        m_opened.clear();
        Show(true);
        ASSERT_EQ(m_opened.size(), 1u);
        EXPECT_EQ(m_opened[0], HelpPageCandidates(m_exe)[static_cast<std::size_t>(c.expected)]);
    }
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(BrowserHelp, WithNoPageAMessageBoxSaysWhereItLooked) {
    Show(true);
    EXPECT_TRUE(m_opened.empty());
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    const std::string& text = m_boxes.Boxes()[0].text;
    EXPECT_NE(text.find(Installed()), std::string::npos) << text;
    EXPECT_NE(text.find(BesideTheBuild()), std::string::npos) << text;
}

// The page is there but the desktop cannot open it: the other place is tried, then the box.
TEST_F(BrowserHelp, APageTheDesktopCannotOpenEndsInTheMessageBox) {
    Put(Installed());
    Put(BesideTheBuild());
    Show(false);
    EXPECT_EQ(m_opened, (std::vector<std::string>{Installed(), BesideTheBuild()}));
    EXPECT_EQ(m_boxes.Boxes().size(), 1u);
}

TEST_F(BrowserHelp, QuittingTheHelpOpensNothing) {
    Put(Installed());
    Show(true, HELP_QUIT);
    EXPECT_TRUE(m_opened.empty());
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// The viewer as the program has it: the real page, installed under a prefix of the test's own,
// in the help window.
class HelpWindowTest : public BrowserHelp {
protected:
    void SetUp() override {
        BrowserHelp::SetUp();
        const fs::path folder = fs::path(Installed()).parent_path();
        fs::create_directories(folder);
        fs::copy(TETHRIN_HELP_FOLDER, folder, fs::copy_options::recursive);
        m_viewer = std::make_unique<BrowserHelpViewer>(BrowserHelpViewer::FileOpener{}, m_exe);
    }
    void TearDown() override {
        m_viewer.reset();
        BrowserHelp::TearDown();
    }

    static std::vector<QTextBrowser*> Windows() {
        std::vector<QTextBrowser*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* browser = qobject_cast<QTextBrowser*>(widget)) {
                windows.push_back(browser);
            }
        }
        return windows;
    }

    // Runs Help and returns the one help window, shown.
    QTextBrowser* Help() {
        m_viewer->Show(0, HELP_FINDER);
        const std::vector<QTextBrowser*> windows = Windows();
        if (windows.size() != 1 || !windows[0]->isVisible()) {
            ADD_FAILURE() << windows.size() << " help windows, or not shown";
            return nullptr;
        }
        return windows[0];
    }

    std::unique_ptr<BrowserHelpViewer> m_viewer;
};

// Every picture the page names, as the window's document resolved it.
struct Pictures {
    QSet<QString> named;
    QSet<QString> unresolved;
};

Pictures PicturesOf(QTextDocument& document) {
    Pictures pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) {
                continue;
            }
            const QString name = format.toImageFormat().name();
            pictures.named.insert(name);
            const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
            // Loaded as the file's bytes, or already drawn for the layout.
            QImage image;
            switch (resource.typeId()) {
                case QMetaType::QImage:
                    image = resource.value<QImage>();
                    break;
                case QMetaType::QPixmap:
                    image = resource.value<QPixmap>().toImage();
                    break;
                default:
                    image = QImage::fromData(resource.toByteArray());
            }
            if (image.isNull()) {
                pictures.unresolved.insert(name);
            }
        }
    }
    return pictures;
}

TEST_F(HelpWindowTest, ShowsTheInstalledPageWithItsPicturesInTheDesktopsColours) {
    QTextBrowser* window = Help();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(window->source(), QUrl::fromLocalFile(QString::fromStdString(Installed())));
    EXPECT_EQ(window->windowTitle(), "Tethrin Help");
    EXPECT_TRUE(window->toPlainText().contains("The tray icon"));

    // The page's nine pictures (res/help/tray-menu.png is the README's), each one loaded.
    const Pictures pictures = PicturesOf(*window->document());
    EXPECT_TRUE(pictures.unresolved.isEmpty())
        << pictures.unresolved.values().join(' ').toStdString();
    EXPECT_GE(pictures.named.size(), 9) << pictures.named.values().join(' ').toStdString();

    // No colour of the page's own over the palette's, but for links, which Qt gives the palette's.
    EXPECT_FALSE(
        window->document()->rootFrame()->frameFormat().hasProperty(QTextFormat::BackgroundBrush));
    int coloured = 0;
    for (QTextBlock block = window->document()->begin(); block.isValid(); block = block.next()) {
        coloured += block.blockFormat().hasProperty(QTextFormat::BackgroundBrush);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            coloured += format.hasProperty(QTextFormat::BackgroundBrush) ||
                        (format.hasProperty(QTextFormat::ForegroundBrush) && !format.isAnchor());
        }
    }
    EXPECT_EQ(coloured, 0);
}

// A click on "Ending Tethrin" in the contents goes to that section, in the same window.
TEST_F(HelpWindowTest, ALinkInsideThePageIsFollowed) {
    QTextBrowser* window = Help();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->verticalScrollBar()->value(), 0);
    QTextCursor link = window->document()->find("Ending Tethrin");
    ASSERT_FALSE(link.isNull());
    ASSERT_EQ(link.charFormat().anchorHref(), "#end");
    link.setPosition(link.selectionStart() + 2);
    const QPoint at = window->cursorRect(link).center();
    QTest::mouseClick(window->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(window->source().fragment(), "end");
    EXPECT_GT(window->verticalScrollBar()->value(), 0);
    EXPECT_EQ(Windows().size(), 1u);
}

// Escape puts the window away; the next Help raises the same one, where the reader left it.
TEST_F(HelpWindowTest, EscapeClosesItAndTheNextHelpShowsTheSameWindow) {
    QTextBrowser* window = Help();
    ASSERT_NE(window, nullptr);
    window->verticalScrollBar()->setValue(window->verticalScrollBar()->maximum() / 2);
    const int place = window->verticalScrollBar()->value();
    ASSERT_GT(place, 0);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Help(), window);
    EXPECT_EQ(window->verticalScrollBar()->value(), place);
    m_viewer->Show(0, HELP_QUIT);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// A desktop's dark colours: what a dark theme gives the application's palette, its link colour
// left as Qt's light default has it, as many themes leave it.
QPalette DarkPalette() {
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Link, QPalette().color(QPalette::Link));
    return dark;
}

// The lightness of a colour as the eye weighs it, 0 to 255.
int Luma(QRgb colour) {
    return (qRed(colour) * 299 + qGreen(colour) * 587 + qBlue(colour) * 114) / 1000;
}

struct Drawn {
    int background = 0;  // the lightness of the commonest pixel
    int lightest = 0;
    int darkest = 255;
};

// The lightness of the window's drawing where the text `words` stands.
Drawn DrawnAt(QTextBrowser& window, const QString& words) {
    const QTextCursor found = window.document()->find(words);
    if (found.isNull()) {
        ADD_FAILURE() << "no " << words.toStdString() << " on the page";
        return {};
    }
    QTextCursor start = found;
    start.setPosition(found.selectionStart());
    QTextCursor end = found;
    end.setPosition(found.selectionEnd());
    const QRect area = window.cursorRect(start).united(window.cursorRect(end));
    const QImage image = window.viewport()->grab(area).toImage();
    std::map<QRgb, int> counts;
    Drawn drawn;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xFF000000;
            ++counts[pixel];
            drawn.lightest = std::max(drawn.lightest, Luma(pixel));
            drawn.darkest = std::min(drawn.darkest, Luma(pixel));
        }
    }
    const auto commonest = std::max_element(counts.begin(), counts.end(),
                                            [](auto a, auto b) { return a.second < b.second; });
    drawn.background = commonest == counts.end() ? 0 : Luma(commonest->first);
    return drawn;
}

// The desktop's colours changed to `palette`, once the window has them.
bool ChangeColours(const QPalette& palette, QTextBrowser& window) {
    QApplication::setPalette(palette);
    return ProcessEventsUntil([&] {
        return window.viewport()->palette().color(QPalette::Base) == palette.color(QPalette::Base);
    });
}

// A desktop in dark colours gets the page in them: a dark background with light text, and links
// that stand out from it, whether it was dark when Help opened the window or turned dark while
// the window was open (where the reader's place is kept); and light again after.
TEST_F(HelpWindowTest, TheDesktopsDarkColoursGiveADarkPageWithLightTextAndLinks) {
    const QPalette light = QApplication::palette();
    for (const bool openedDark : {true, false}) {
        if (openedDark) {
            QApplication::setPalette(DarkPalette());
        }
        QTextBrowser* window = Help();
        ASSERT_NE(window, nullptr);
        QScrollBar* scroll = window->verticalScrollBar();
        if (!openedDark) {
            scroll->setValue(scroll->maximum() / 2);
            ASSERT_GT(scroll->value(), 0);
        }
        const int place = scroll->value();
        ASSERT_TRUE(ChangeColours(DarkPalette(), *window));
        EXPECT_EQ(scroll->value(), place) << "the reader's place lost";
        scroll->setValue(0);
        const Drawn text = DrawnAt(*window, "Some connections are hung up");
        EXPECT_LT(text.background, 0x40) << openedDark;
        EXPECT_GT(text.lightest, 0xC0) << openedDark;
        EXPECT_GE(text.darkest, text.background) << "nothing darker than the page";
        const Drawn link = DrawnAt(*window, "What Tethrin does");
        EXPECT_LT(link.background, 0x40) << openedDark;
        EXPECT_GT(link.lightest - link.background, 0x60) << "a link hard to see: " << openedDark;

        ASSERT_TRUE(ChangeColours(light, *window));
        const Drawn lightText = DrawnAt(*window, "Some connections are hung up");
        EXPECT_GT(lightText.background, 0xC0) << openedDark;
        EXPECT_LT(lightText.darkest, 0x40) << openedDark;
        window->close();
    }
}

}  // namespace
