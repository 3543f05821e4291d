// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary's command line: answers that start nothing, Qt's own options reaching Qt, and
// the autostart entry written, removed and refused as a user would see it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "tests/support/program_harness.h"

namespace {

using namespace std::chrono_literals;

struct Ended {
    int status = -1;  // exit status, or -1 when the program did not end by itself in time
    std::string out;
    std::string err;
};

class ProgramCommandLine : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tethrin-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(m_home + "/autostart", std::filesystem::perms::owner_all,
                                     ignored);
        std::filesystem::remove_all(m_home, ignored);
    }

    Ended Run(const std::string& program, const ProgramOptions& options) {
        ProgramProcess process(program, m_home, options);
        const std::optional<int> status = process.WaitForExit(10s);
        return {status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, process.StandardOutput(),
                process.StandardError()};
    }
    Ended Run(std::vector<std::string> arguments) {
        return Run(TETHRIN_PROGRAM, {std::move(arguments), {}, {}});
    }

    std::string AutostartFile() const { return m_home + "/autostart/tethrin.desktop"; }

    std::string m_home;
};

TEST_F(ProgramCommandLine, HelpAndVersionAnswerOnStandardOutputAndEnd) {
    const Ended help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: tethrin [--autostart on|off] [Qt options]\n"))
        << help.out;
    EXPECT_NE(help.out.find("Settings: " + m_home + "/tethrin.INI\n"), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("commas between: echo,discard,ftp,telnet,smtp,daytime\n"),
              std::string::npos)
        << help.out;
    EXPECT_EQ(help.err, "");

    const Ended version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tethrin " TETHRIN_EXPECTED_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST_F(ProgramCommandLine, AnUnknownOptionIsOneLineWithStatusTwoAndStartsNothing) {
    // A display that cannot be reached: Qt would abort on it, had the program started Qt.
    const Ended ended =
        Run(TETHRIN_PROGRAM, {{"-platform", "xcb", "--frobnicate"}, {"DISPLAY=:31999"}, {}});
    EXPECT_EQ(ended.status, 2);
    EXPECT_EQ(ended.out, "");
    EXPECT_EQ(ended.err, "tethrin: unknown option '--frobnicate' (see tethrin --help)\n");
    EXPECT_TRUE(std::filesystem::is_empty(m_home + "/runtime"));
    EXPECT_FALSE(std::filesystem::exists(m_home + "/tethrin.INI"));
}

// The language of the messages as the user chooses it: LANGUAGE before LC_ALL, LC_MESSAGES and
// LANG, the first of its languages that has a translation, and English, the source, under the C
// locale whatever LANGUAGE says or for a language with no translation.
TEST_F(ProgramCommandLine, MessagesAreInTheLanguageTheEnvironmentChooses) {
    const std::string english = "tethrin: unknown option '--x' (see tethrin --help)\n";
    const std::string german = "tethrin: unbekannte Option '--x' (siehe tethrin --help)\n";
    const std::string french = "tethrin : option inconnue '--x' (voir tethrin --help)\n";
    const struct {
        std::vector<std::string> environment;
        const std::string& line;
    } cases[] = {
        {{}, english},
        {{"LANG=de_DE.UTF-8"}, german},
        {{"LANG=fr_CA.UTF-8"}, french},
        {{"LANG=de_DE.UTF-8", "LC_MESSAGES=fr_FR.UTF-8"}, french},
        {{"LC_ALL=de_AT.UTF-8", "LC_MESSAGES=fr_FR.UTF-8"}, german},
        {{"LANG=de_DE.UTF-8", "LANGUAGE=es:fr"}, french},
        {{"LANG=C", "LANGUAGE=de"}, english},
        {{"LC_ALL=POSIX", "LANG=fr_FR.UTF-8"}, english},
        {{"LC_ALL=fr_FR.UTF-8", "LANG=C"}, french},
        {{"LANG=fr_FR.UTF-8", "LC_ALL=de_DE.UTF-8"}, german},
        {{"LANG=es_ES.UTF-8"}, english},
    };
    for (const auto& c : cases) {
        const Ended ended = Run(TETHRIN_PROGRAM, {{"--x"}, c.environment, {}});
        const std::string shown = c.environment.empty() ? "" : c.environment.back();
        EXPECT_EQ(ended.status, 2) << shown;
        EXPECT_EQ(ended.err, c.line) << shown;
    }
    const Ended help = Run(TETHRIN_PROGRAM, {{"--help"}, {"LANG=fr_FR.UTF-8"}, {}});
    EXPECT_TRUE(help.out.starts_with("Usage : tethrin [--autostart on|off] [options de Qt]\n"))
        << help.out;
    EXPECT_NE(help.out.find("\n\nR\u00E9glages : " + m_home + "/tethrin.INI\n"), std::string::npos)
        << help.out;
}

// Runs the program with Qt's options until it has shown it keeps running, then ends it.
void ExpectRunsAndEndsOnSignal(ProgramProcess& process) {
    EXPECT_FALSE(process.WaitForExit(1500ms)) << process.StandardError();
    process.Signal(SIGTERM);
    const std::optional<int> status = process.WaitForExit(5s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

TEST_F(ProgramCommandLine, QtsPlatformOptionReachesQt) {
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X31999"));
    // The display named in the environment is not there: only the option keeps Qt off it.
    const Ended without = Run(TETHRIN_PROGRAM, {{}, {"DISPLAY=:31999"}, "without-"});
    EXPECT_EQ(without.status, 1);
    EXPECT_EQ(without.err, "tethrin: cannot open the X display :31999\n");

    ProgramProcess process(TETHRIN_PROGRAM, m_home,
                           ProgramOptions{{"-platform", "offscreen"}, {"DISPLAY=:31999"}, "with-"});
    ExpectRunsAndEndsOnSignal(process);
    // Qt warns of nothing; the one line is the program's own, as offscreen has no tray.
    EXPECT_EQ(process.StandardError(),
              "tethrin: the desktop has no notification area; the status window stays open "
              "instead\n");
}

TEST_F(ProgramCommandLine, QtsDisplayOptionReachesQt) {
    // An X server of the test's own, on a display number it picks itself.
    ProgramProcess server(
        "/bin/sh", m_home,
        ProgramOptions{{"-c", "exec Xvfb -displayfd 3 -nolisten tcp 3>\"$0\"", m_home + "/display"},
                       {},
                       "xvfb-"});
    std::string number;
    for (int i = 0; i < 200 && number.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(50ms);
        number = ReadWholeFile(m_home + "/display");
    }
    ASSERT_NE(number.find('\n'), std::string::npos) << server.StandardError();
    number.pop_back();

    ProgramProcess process(TETHRIN_PROGRAM, m_home,
                           ProgramOptions{{"-display", ":" + number}, {}, "x-"});
    ExpectRunsAndEndsOnSignal(process);
    // Not the fallback to no window at all, which it would take with no display named.
    EXPECT_EQ(process.StandardError().find("offscreen"), std::string::npos)
        << process.StandardError();
    server.Signal(SIGTERM);
    EXPECT_TRUE(server.WaitForExit(5s).has_value());
}

TEST_F(ProgramCommandLine, AutostartOnWritesAnEntryForTheBinaryBeingRunAndOffRemovesIt) {
    // A copy in a folder whose name the entry must quote and escape.
    const std::string folder = m_home + "/my $tools";
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/tethrin";
    std::filesystem::copy_file(TETHRIN_PROGRAM, program);

    const Ended on = Run(program, {{"--autostart", "on"}, {}, {}});
    EXPECT_EQ(on.status, 0) << on.err;
    EXPECT_EQ(on.out,
              "Tethrin will start with your desktop session: wrote " + AutostartFile() + "\n");
    EXPECT_EQ(on.err, "");
    const std::string entry = ReadWholeFile(AutostartFile());
    EXPECT_NE(entry.find("\nExec=\"" + m_home + "/my \\\\$tools/tethrin\"\n"), std::string::npos)
        << entry;
    EXPECT_EQ(std::system(("desktop-file-validate '" + AutostartFile() + "'").c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_empty(m_home + "/runtime")) << "it started";

    const Ended off = Run(program, {{"--autostart=off"}, {}, {}});
    EXPECT_EQ(off.status, 0) << off.err;
    EXPECT_EQ(off.out, "Tethrin will no longer start with your desktop session: removed " +
                           AutostartFile() + "\n");
    EXPECT_FALSE(std::filesystem::exists(AutostartFile()));

    const Ended again = Run(program, {{"--autostart", "off"}, {}, {}});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "Tethrin was not starting with your desktop session: there is no " +
                             AutostartFile() + "\n");
}

// The autostart folder read-only: for root, whom permission bits do not stop, through a
// read-only bind mount in a mount namespace of the program's own.
Ended RunOnReadOnlyFolder(const std::string& folder, const std::string& home,
                          const std::string& value) {
    ProgramOptions options;
    std::string program = TETHRIN_PROGRAM;
    if (geteuid() == 0) {
        options.arguments = {
            "-c",    "mount --bind -o ro \"$1\" \"$1\" && exec \"$2\" --autostart \"$3\"",
            "sh",    folder,
            program, value};
        program = "/usr/bin/unshare";
        options.arguments.insert(options.arguments.begin(),
                                 {"--mount", "--propagation", "private", "/bin/sh"});
    } else {
        chmod(folder.c_str(), 0555);
        options.arguments = {"--autostart", value};
    }
    ProgramProcess process(program, home, options);
    const std::optional<int> status = process.WaitForExit(10s);
    chmod(folder.c_str(), 0755);
    return {status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, process.StandardOutput(),
            process.StandardError()};
}

TEST_F(ProgramCommandLine, AReadOnlyAutostartFolderIsAClearMessageAndAFailure) {
    const std::string folder = m_home + "/autostart";
    std::filesystem::create_directories(folder);

    const Ended on = RunOnReadOnlyFolder(folder, m_home, "on");
    EXPECT_EQ(on.status, 1);
    EXPECT_EQ(on.out, "");
    EXPECT_TRUE(on.err.starts_with("tethrin: cannot write " + AutostartFile() + ": ")) << on.err;
    EXPECT_EQ(on.err.find('\n'), on.err.size() - 1) << on.err;
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    WriteWholeFile(AutostartFile(), "[Desktop Entry]\n");
    const Ended off = RunOnReadOnlyFolder(folder, m_home, "off");
    EXPECT_EQ(off.status, 1);
    EXPECT_EQ(off.out, "");
    EXPECT_TRUE(off.err.starts_with("tethrin: cannot remove " + AutostartFile() + ": ")) << off.err;
    EXPECT_TRUE(std::filesystem::exists(AutostartFile()));
}

}  // namespace
