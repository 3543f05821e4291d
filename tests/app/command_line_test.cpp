// SPDX-License-Identifier: GPL-3.0-or-later
// The command line read before anything starts: Tethrin's options, Qt's left for Qt, mistakes.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enum CommandLine::Action;

// Checks the command line in two stages: Parse turns typed words into an action and a message, and
// Carry runs that action into temporary files so that its status and both streams can be
// inspected. A table row that leaves mistake out still checks it, as the default expects an empty
// message.
struct Case {
    std::vector<const char*> arguments;
    CommandLine::Action action;
    const char* mistake = "";  // the message, when the action is Mistake
};

// Takes the words by value to put the program's name in front, where argv[0] stands. No null
// pointer follows the last word, so the parser has to stop at the count.
CommandLine Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "tethrin");
    return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

class ParseCommandLineCases : public testing::TestWithParam<Case> {};

TEST_P(ParseCommandLineCases, GivesTheActionAndTheMessage) {
    const CommandLine line = Parse(GetParam().arguments);
    EXPECT_EQ(line.action, GetParam().action);
    EXPECT_EQ(line.mistake, GetParam().mistake);
}

// Where options compete, a mistake beats help, help beats version, and version beats autostart.
// The word after -platform is its value even when it looks like an option, so --bogus passes there
// and fails alone. Repeating --autostart is accepted while the values agree.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLineCases,
    testing::Values(
        Case{{}, Start}, Case{{"--help"}, Help}, Case{{"-h"}, Help}, Case{{"--version"}, Version},
        Case{{"--version", "--help"}, Help}, Case{{"--autostart", "on", "--version"}, Version},
        Case{{"--autostart", "on"}, AutostartOn}, Case{{"--autostart=off"}, AutostartOff},
        Case{{"--autostart", "on", "--autostart=on"}, AutostartOn},
        // Qt's options and their values pass, in either spelling, wherever they stand.
        Case{{"-platform", "offscreen"}, Start}, Case{{"--platform", "xcb", "-reverse"}, Start},
        Case{{"-display", ":1", "-style=fusion", "-reverse", "--help"}, Help},
        Case{{"-platform", "--bogus"}, Start},
        Case{{"--bogus"}, Mistake, "tethrin: unknown option '--bogus' (see tethrin --help)"},
        Case{{"-platform", "offscreen", "-x"},
             Mistake,
             "tethrin: unknown option '-x' (see tethrin --help)"},
        Case{{"--help", "--versio"},
             Mistake,
             "tethrin: unknown option '--versio' (see tethrin --help)"},
        Case{{"extra"}, Mistake, "tethrin: unexpected argument 'extra' (see tethrin --help)"},
        Case{{"-display"},
             Mistake,
             "tethrin: Qt's option '-display' needs a value (see tethrin --help)"},
        Case{{"--autostart"}, Mistake, "tethrin: --autostart needs on or off (see tethrin --help)"},
        Case{{"--autostart", "yes"},
             Mistake,
             "tethrin: --autostart takes on or off, not 'yes' (see tethrin --help)"},
        Case{{"--autostart="},
             Mistake,
             "tethrin: --autostart takes on or off, not '' (see tethrin --help)"},
        Case{{"--autostart", "on", "--autostart", "off"},
             Mistake,
             "tethrin: --autostart given both on and off (see tethrin --help)"}));

// What the user typed is echoed on one line of readable length, however long or odd it is.
TEST(ParseCommandLine, EchoesAtMostSixtyCharactersOnOneLine) {
    // The limit counts the dashes: 2 of them and 58 of the 100,000 x's make 60, and the ellipsis
    // comes on top.
    const std::string longOption = "--" + std::string(100'000, 'x');
    EXPECT_EQ(
        Parse({longOption.c_str()}).mistake,
        "tethrin: unknown option '--" + std::string(58, 'x') + "\u2026' (see tethrin --help)");
    EXPECT_EQ(Parse({"--autostart", "o\nn\r\x7F"}).mistake,
              "tethrin: --autostart takes on or off, not 'o?n?"
              "?' (see tethrin --help)");
}

// What an action writes, and where.
struct Output {
    int status;
    std::string out;
    std::string err;
};

Output Carry(const CommandLine& line) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The action runs to its end here, before the loop reads what it wrote.
    Output result{RunCommandLine(line, out, err), {}, {}};
    // Each pair holds the address of a string inside result, so appending fills the value
    // returned.
    for (auto [file, text] : {std::pair{out, &result.out}, std::pair{err, &result.err}}) {
        // Writing left the position at the end, and a stream may not go from writing to reading
        // without a step such as this.
        std::rewind(file);
        // An int keeps EOF apart from a byte of 0xFF.
        for (int c; (c = std::fgetc(file)) != EOF;) {
            *text += static_cast<char>(c);
        }
        // Closing a tmpfile also deletes it.
        std::fclose(file);
    }
    return result;
}

TEST(RunCommandLine, AnswersHelpAndVersionOnStandardOutput) {
    const Output help = Carry(Parse({"--help"}));
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: tethrin [--autostart on|off] [Qt options]\n"));
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const Output version = Carry(Parse({"--version"}));
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("tethrin ") + TETHRIN_VERSION + "\n");
    EXPECT_EQ(version.err, "");
}

TEST(RunCommandLine, AMistakeIsOneLineOnStandardErrorWithStatusTwo) {
    const Output mistake = Carry(Parse({"--bogus"}));
    EXPECT_EQ(mistake.status, 2);
    EXPECT_EQ(mistake.out, "");
    // The parser's message has no newline; running the action adds it.
    EXPECT_EQ(mistake.err, "tethrin: unknown option '--bogus' (see tethrin --help)\n");
}

}  // namespace
