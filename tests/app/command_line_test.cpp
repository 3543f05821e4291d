// SPDX-License-Identifier: GPL-3.0-or-later
// The command line read before anything starts: Tethrin's options, Qt's left for Qt, mistakes.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <bitset>
#include <chrono>
#include <string>
#include <vector>

#include "services/tag_services.h"

namespace {

using enum CommandLine::Action;

// One row of the table: the arguments after the program name and what parsing them must give. The
// empty default for mistake is compared too, so a row without a message also checks that parsing
// left none behind. CheckMistake rows carry a message just as Mistake rows do.
struct Case {
    std::vector<const char*> arguments;
    CommandLine::Action action;
    const char* mistake = "";  // the message, when the action is Mistake
};

// Puts the program name in front, where main would have it, so tests list only what the user
// types. Unlike main's argv, the array has no null pointer after its last entry, so the parser
// must stop by the count. The array is gone once this returns, so the result must not point into
// it.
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

// The rows fix which option wins. Help beats version and version beats autostart, whatever their
// order, but a mistake beats help, as in "--help --versio". An option of Qt's that takes a value
// takes whatever follows, so "-platform --bogus" is a Start. A repeated option is fine as long as
// it agrees with itself. With --check anywhere on the line, even after the error as in "--bogus
// --check", the same message comes as CheckMistake instead of Mistake.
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
             "tethrin: --autostart given both on and off (see tethrin --help)"},
        // --check and its options; a mistake on a check's command line is the check's.
        Case{{"--check"}, Check}, Case{{"--check", "--help"}, Help},
        Case{{"--timeout=3", "-platform", "xcb", "--check"}, Check},
        Case{{"--host", "example.org"},
             Mistake,
             "tethrin: --host goes only with --check (see tethrin --help)"},
        Case{{"--services=echo"},
             Mistake,
             "tethrin: --services goes only with --check (see tethrin --help)"},
        Case{{"--bogus", "--check"},
             CheckMistake,
             "tethrin: unknown option '--bogus' (see tethrin --help)"},
        Case{{"--check", "--autostart", "on"},
             CheckMistake,
             "tethrin: --check and --autostart do not go together (see tethrin --help)"},
        Case{{"--check", "--host"},
             CheckMistake,
             "tethrin: --host needs a host (see tethrin --help)"},
        Case{{"--check", "--host="},
             CheckMistake,
             "tethrin: --host needs a host (see tethrin --help)"},
        Case{{"--check", "--services", "echo,gopher"},
             CheckMistake,
             "tethrin: --services takes echo, discard, ftp, telnet, smtp or daytime, not 'gopher' "
             "(see tethrin --help)"},
        Case{{"--check", "--services", "echo,"},
             CheckMistake,
             "tethrin: --services takes echo, discard, ftp, telnet, smtp or daytime, not '' "
             "(see tethrin --help)"},
        Case{{"--check", "--timeout"},
             CheckMistake,
             "tethrin: --timeout needs a number of seconds (see tethrin --help)"},
        // The running copy's state, start and stop: one at a time, and neither a check nor an
        // autostart.
        Case{{"--status"}, CopyStatus}, Case{{"--start", "--start"}, CopyStart},
        Case{{"-platform", "xcb", "--stop"}, CopyStop}, Case{{"--stop", "--help"}, Help},
        Case{{"--start", "--stop"},
             Mistake,
             "tethrin: --start and --stop do not go together (see tethrin --help)"},
        Case{{"--status", "--autostart", "on"},
             Mistake,
             "tethrin: --status and --autostart do not go together (see tethrin --help)"},
        Case{{"--status", "--host", "example.org"},
             Mistake,
             "tethrin: --host goes only with --check (see tethrin --help)"},
        Case{{"--check", "--status"},
             CheckMistake,
             "tethrin: --status and --check do not go together (see tethrin --help)"}));

// Every timeout that is no positive number of seconds up to a day is a check's mistake.
TEST(ParseCommandLine, ATimeoutIsAPositiveNumberOfSecondsUpToADay) {
    // The less obvious ones: "10s" has text after its number, "1e9" reads as a number but is over
    // the limit, "86400.5" is half a second over, and "nan" compares false with both bounds, so a
    // test only for too small or too large would let it through. "0.0001" is above 0 but is only a
    // tenth of a millisecond.
    for (const char* wrong :
         {"0", "-1", "abc", "", "10s", "1e9", "86400.5", "nan", "inf", "0.0001"}) {
        // The value is an argument of its own, so the empty one counts as given and gets this
        // message, not the "needs a number of seconds" of a --timeout that ends the line.
        const CommandLine line = Parse({"--check", "--timeout", wrong});
        EXPECT_EQ(line.action, CheckMistake) << wrong;
        EXPECT_EQ(line.mistake, std::string("tethrin: --timeout takes a number of seconds above 0 "
                                            "and at most 86400, not '") +
                                    wrong + "' (see tethrin --help)");
    }
}

TEST(ParseCommandLine, ACheckTakesItsHostServicesAndTimeout) {
    const CommandLine plain = Parse({"--check"});
    // Host and services stay unset rather than getting a default here, so later code can tell "not
    // given" from a given value; only the timeout is filled in.
    EXPECT_FALSE(plain.check.host.has_value());
    EXPECT_FALSE(plain.check.services.has_value());
    EXPECT_EQ(plain.check.timeout, std::chrono::seconds(10));

    // Mixes the "=" and the separate spelling on one line. The service names are matched without
    // regard to case, and naming one twice sets the same bit again, so three names give two
    // services.
    const CommandLine given =
        Parse({"--check", "--host=[::1]", "--services", "daytime,ECHO,echo", "--timeout", "2.5"});
    // The fields below mean something only if the line parsed as a check, so the test stops here
    // otherwise.
    ASSERT_EQ(given.action, Check);
    EXPECT_EQ(given.check.host, "[::1]");
    EXPECT_EQ(given.check.services, std::bitset<kTagServiceCount>().set(Echo).set(TimeServer));
    // The fraction must survive: 2.5 seconds is 2500 ms, not 2 or 3 seconds.
    EXPECT_EQ(given.check.timeout, std::chrono::milliseconds(2500));
}

// What the user typed is echoed on one line of readable length, however long or odd it is.
TEST(ParseCommandLine, EchoesAtMostSixtyCharactersOnOneLine) {
    // The limit of 60 counts the two dashes: 2 + 58 letters are kept, and the ellipsis comes on
    // top of them.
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

// Runs the action with a temporary file for each stream, so a test can tell what went to which,
// and reads both back. The files delete themselves when closed.
Output Carry(const CommandLine& line) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Output result{RunCommandLine(line, out, err), {}, {}};
    for (auto [file, text] : {std::pair{out, &result.out}, std::pair{err, &result.err}}) {
        // The position is at the end after writing, and C requires a repositioning between writing
        // to a stream and reading from it.
        std::rewind(file);
        // An int, so that EOF stays distinct from a byte of value 0xFF.
        for (int c; (c = std::fgetc(file)) != EOF;) {
            *text += static_cast<char>(c);
        }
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

// A check's mistake is told twice: on standard output as a status line, without the "tethrin: "
// prefix and the hint at --help, and in full on standard error. Its status is 3, where a plain
// mistake ends with 2.
TEST(RunCommandLine, ACheckMistakeIsOneLineOnStandardErrorAndTheUnknownStatus) {
    const Output mistake = Carry(Parse({"--check", "--services", "gopher"}));
    EXPECT_EQ(mistake.status, 3);
    EXPECT_EQ(mistake.out,
              "TETHRIN UNKNOWN - --services takes echo, discard, ftp, telnet, smtp or daytime, "
              "not 'gopher'\n");
    EXPECT_EQ(mistake.err,
              "tethrin: --services takes echo, discard, ftp, telnet, smtp or daytime, not "
              "'gopher' (see tethrin --help)\n");
}

TEST(RunCommandLine, AMistakeIsOneLineOnStandardErrorWithStatusTwo) {
    const Output mistake = Carry(Parse({"--bogus"}));
    EXPECT_EQ(mistake.status, 2);
    EXPECT_EQ(mistake.out, "");
    EXPECT_EQ(mistake.err, "tethrin: unknown option '--bogus' (see tethrin --help)\n");
}

}  // namespace
