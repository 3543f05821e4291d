// The help viewer: where it looks for the page, what it opens, and the message box that says where
// it looked when nothing could be opened. No browser is started: the opener is a recorder.
#include "winapi/help_viewer.h"
#include "system/help_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "winapi/message_box.h"
#include "winapi/message_box_testing.h"

namespace {

namespace fs = std::filesystem;

TEST(HelpPageCandidates, InstalledFolderFirstThenTheBuildsCopy) {
    EXPECT_EQ(HelpPageCandidates("/opt/tethrin/bin/tethrin"),
              (std::vector<std::string>{"/opt/tethrin/share/doc/tethrin/tethrin.html",
                                        "/opt/tethrin/bin/help/tethrin.html"}));
    EXPECT_EQ(
        HelpPageCandidates("/usr/bin/other.bin"),
        (std::vector<std::string>{"/usr/share/doc/other/other.html", "/usr/bin/help/other.html"}));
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

}  // namespace
