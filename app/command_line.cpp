// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/single_instance.h"
#include "services/tag_services.h"
#include "system/autostart_entry.h"
#include "system/help_pages.h"
#include "system/qt_options.h"
#include "system/translations.h"
#include "system/user_paths.h"
#include "winapi/resource_text.h"
#include "winapi/win_app.h"

namespace {

// Turns the argument vector into one CommandLine value, then carries that value out in a separate
// step, so a wrong command line is known before anything is done. ParseCommandLine reads through
// all the arguments, keeps the first mistake it meets and judges which options go together only
// after the loop. RunCommandLine switches on the resulting action, writes to the two streams it is
// given and returns the exit status. Checks and requests to the running copy are handed on to
// RunCheck and AskRunningCopy, while help, version, autostart and mistakes are dealt with here.
constexpr const char* kDesktopFile = "tethrin.desktop";

// The text of --help, before a blank line and the two lines of where things are; %1 is the list
// of service names --services takes.
const char* const kUsage = RESOURCE_TEXT(
    "CommandLine",
    "Usage: tethrin [--autostart on|off] [Qt options]\n"
    "       tethrin --check [--host HOST] [--services LIST] [--timeout SECONDS]\n"
    "       tethrin --status | --start | --stop\n"
    "Keeps an idle network connection from being hung up: at a fixed interval it holds short\n"
    "conversations with standard services on one host. It lives in the notification area.\n"
    "\n"
    "  -h, --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "      --autostart on  start Tethrin with your desktop session, then exit\n"
    "      --autostart off no longer start it with your desktop session, then exit\n"
    "      --check         hold one conversation with each selected service, report as a\n"
    "                      monitoring plugin does and exit: 0 all completed, 1 some failed,\n"
    "                      2 none completed, 3 unknown; beside a running copy, writing nothing\n"
    "      --host HOST     check HOST (a name, an IPv4 or an IPv6 address) instead of the\n"
    "                      host in the settings\n"
    "      --services LIST check these services instead of the selected ones, named with\n"
    "                      commas between: %1\n"
    "      --timeout SECONDS\n"
    "                      end the check after SECONDS (default 10); a conversation not\n"
    "                      over by then has timed out\n"
    "      --status        report the running copy's last results as --check does, with\n"
    "                      no new conversation; 3 (unknown) when no copy runs\n"
    "      --start         make the running copy keep the link alive, as a left press on\n"
    "                      its icon does; 1 when no copy runs\n"
    "      --stop          make the running copy stop keeping it alive; 1 when none runs\n"
    "\n"
    "Qt's own options work too, among them -platform NAME and -display DISPLAY.\n"
    "A second start in the same session shows the running one's status window.\n");

// Keeps the text twice: inside the full sentence for the error stream, and bare for the status
// line a check prints. The check flag picks the action, and with it the exit status: 3 for
// CheckMistake, 2 for Mistake.
CommandLine Mistake(const std::string& text, bool check) {
    return {check ? CommandLine::Action::CheckMistake : CommandLine::Action::Mistake,
            FormatText(TranslateText("CommandLine", "tethrin: %1 (see tethrin --help)"), {text}),
            text,
            {}};
}

// A day: longer is no check a script waits for.
constexpr double kLongestCheckSeconds = 86'400;

// At most kEchoedLength characters of what the user typed, on the one line of the message: a
// longer text ends in an ellipsis, a control character shows as '?'.
constexpr std::size_t kEchoedLength = 60;

// A text of exactly 60 bytes is shown whole; one of 61 shows its first 60 and the ellipsis.
std::string Quoted(std::string_view text) {
    std::string shown(text.substr(0, kEchoedLength));
    for (char& c : shown) {
        // Without the cast, a UTF-8 byte such as 0xC3 is negative where char is signed, would
        // count as below 0x20, and would turn accented letters into '?'.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    if (text.size() > kEchoedLength) {
        shown += "\u2026";
    }
    return "'" + shown + "'";
}

// The page the Help command opens, or where it was looked for.
std::string HelpPageLine() {
    const std::string exe = ExecutablePath();
    // The first readable page is enough; the candidates are listed only when none can be read.
    if (const std::vector<std::string> readable = ReadableHelpPages(exe, TranslationLanguage());
        !readable.empty()) {
        return readable.front();
    }
    std::string line = TranslateText("CommandLine", "not found; looked for");
    for (const std::string& path : HelpPageCandidates(exe, TranslationLanguage())) {
        line += " " + path;
    }
    return line;
}

// Lets --services accept names in any case. The result is compared with portLookupName as it
// stands, so a name in that table has to be lower case to be found.
std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        // std::tolower is defined only for EOF and values an unsigned char can hold, hence the
        // inner cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lowered;
}

// What --services takes: every service by the name its port is looked up by, with commas between.
std::string ServiceNamesList() {
    std::string list;
    for (const TagServiceInfo& row : kTagServices) {
        // The comma goes before every name but the first and no blank is added, so the list shown
        // in the help is itself a valid value for --services.
        list += std::string(list.empty() ? "" : ",") + row.portLookupName;
    }
    return list;
}

// The services named, with commas between, by the names their ports are looked up by.
std::optional<TagServiceSet> ParseServices(std::string_view list, std::string* problem) {
    // Takes one name off the front of the list per turn. A single unknown name rejects the whole
    // list: the reason goes to *problem and nothing is returned, so a partly read set never gets
    // out.
    TagServiceSet services;
    for (;;) {
        const std::size_t comma = list.find(',');
        // At the last name, find gives npos and substr then takes all that is left.
        const std::string name = Lowered(list.substr(0, comma));
        const auto* row =
            std::find_if(kTagServices.begin(), kTagServices.end(),
                         [&](const TagServiceInfo& r) { return name == r.portLookupName; });
        if (row == kTagServices.end()) {
            std::string allButLast;
            // Stops one short of the end, because the message joins the last name with "or"
            // instead of a comma.
            for (int i = 0; i + 1 < kTagServiceCount; ++i) {
                allButLast += std::string(i == 0 ? "" : ", ") + kTagServices[i].portLookupName;
            }
            *problem = FormatText(
                TranslateText("CommandLine", "--services takes %1 or %2, not %3"),
                {allButLast, kTagServices.back().portLookupName, Quoted(list.substr(0, comma))});
            return std::nullopt;
        }
        // A name given twice just sets the same service again.
        services.set(row->service);
        if (comma == std::string_view::npos) {
            return services;
        }
        // Drops the name and its comma: with "a,b" the comma is at 1, two characters go and "b"
        // remains. After a trailing comma an empty rest remains, which is looked up as a name like
        // the others.
        list.remove_prefix(comma + 1);
    }
}

// Reads seconds, with decimals if wanted, and gives whole milliseconds: "2.5" becomes 2500.
// Nothing is returned for text that is no number or is out of range, and the caller words the
// message.
std::optional<std::chrono::milliseconds> ParseTimeout(std::string_view text) {
    double seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // from_chars ignores the locale, so the decimal mark is a point whatever the user's language.
    // Comparing end with the end of the text refuses "10s". Writing !(seconds > 0) also refuses
    // "nan", which seconds <= 0 would let through; "inf" fails the upper limit.
    if (ec != std::errc{} || end != text.data() + text.size() || !(seconds > 0) ||
        seconds > kLongestCheckSeconds) {
        return std::nullopt;
    }
    const auto ms = std::chrono::milliseconds(std::llround(seconds * 1000));
    // A positive value can still round to nothing: 0.0004 seconds is 0.4 ms, becomes 0, and is
    // refused here.
    return ms.count() > 0 ? std::optional(ms) : std::nullopt;
}

}  // namespace

// Prints nothing and carries nothing out. Mistakes come before every other result, then help and
// version, then the check, autostart and the running copy; with none of these the action is Start.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
    bool help = false;
    bool version = false;
    bool check = false;
    // Three states: not given, on and off. The empty state is what lets a contradiction be told
    // from a first use.
    std::optional<bool> autostart;
    std::optional<std::string> copyOption;  // --status, --start or --stop, the first given
    std::optional<CommandLine::Action> copyAction;
    std::optional<std::string> checkOnly;  // the first option that needs --check
    CheckOptions checkOptions;
    std::optional<std::string> problem;  // the first mistake; the rest is still read for --check
    const auto mistake = [&problem](std::string text) {
        if (!problem) {
            problem = std::move(text);
        }
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The value of --name VALUE or --name=VALUE; nothing when argument is no such option.
        const auto valueOf = [&](std::string_view name) -> std::optional<std::string_view> {
            if (argument == name) {
                if (i + 1 < argc) {
                    // Moves the outer loop past the value, so valueOf may be called only once per
                    // argument. The next argument is taken whatever it looks like: in "--host
                    // --check" the host is "--check".
                    return argv[++i];
                }
                return std::nullopt;
            }
            // The '=' must follow the name directly, so "--hostname" is not taken for --host.
            // "--host=" counts as given, with an empty value.
            if (argument.starts_with(name) && argument.substr(name.size()).starts_with('=')) {
                return argument.substr(name.size() + 1);
            }
            return std::nullopt;
        };
        // Tests the name without touching i, so the chain below can try one option after another
        // before valueOf takes the value.
        const auto isOption = [&](std::string_view name) {
            return argument == name ||
                   (argument.starts_with(name) && argument.substr(name.size()).starts_with('='));
        };
        if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--check") {
            check = true;
        } else if (argument == "--status" || argument == "--start" || argument == "--stop") {
            const CommandLine::Action action =
                argument == "--status"  ? CommandLine::Action::CopyStatus
                : argument == "--start" ? CommandLine::Action::CopyStart
                                        : CommandLine::Action::CopyStop;
            // The same option twice is accepted; only two different ones conflict.
            if (copyAction && *copyAction != action) {
                mistake(FormatText(TranslateText("CommandLine", "%1 and %2 do not go together"),
                                   {*copyOption, std::string(argument)}));
            }
            // Keeps the first spelling for the messages. copyAction takes the latest, which makes
            // no difference: a differing one has already been recorded as a mistake.
            copyOption = copyOption.value_or(std::string(argument));
            copyAction = action;
        } else if (isOption("--autostart")) {
            const std::optional<std::string_view> value = valueOf("--autostart");
            if (!value) {
                mistake(TranslateText("CommandLine", "--autostart needs on or off"));
            } else if (*value != "on" && *value != "off") {
                mistake(
                    FormatText(TranslateText("CommandLine", "--autostart takes on or off, not %1"),
                               {Quoted(*value)}));
            } else if (autostart && *autostart != (*value == "on")) {
                // Repeating the same value is fine; only on together with off is a mistake.
                mistake(TranslateText("CommandLine", "--autostart given both on and off"));
            } else {
                autostart = *value == "on";
            }
        } else if (isOption("--host")) {
            // Noted before the value is looked at, and only the first such option is kept, to be
            // named if --check turns out to be absent.
            checkOnly = checkOnly.value_or("--host");
            const std::optional<std::string_view> value = valueOf("--host");
            if (!value || value->empty()) {
                mistake(TranslateText("CommandLine", "--host needs a host"));
            } else {
                // With several --host options the last one counts.
                checkOptions.host = std::string(*value);
            }
        } else if (isOption("--services")) {
            checkOnly = checkOnly.value_or("--services");
            const std::optional<std::string_view> value = valueOf("--services");
            std::string why;
            if (!value) {
                mistake(TranslateText("CommandLine", "--services needs a list of services"));
            } else if (const auto services = ParseServices(*value, &why)) {
                // A later list replaces the earlier one; the two are not joined.
                checkOptions.services = services;
            } else {
                mistake(why);
            }
        } else if (isOption("--timeout")) {
            checkOnly = checkOnly.value_or("--timeout");
            const std::optional<std::string_view> value = valueOf("--timeout");
            if (!value) {
                mistake(TranslateText("CommandLine", "--timeout needs a number of seconds"));
            } else if (const auto timeout = ParseTimeout(*value)) {
                checkOptions.timeout = *timeout;
            } else {
                mistake(FormatText(
                    TranslateText(
                        "CommandLine",
                        "--timeout takes a number of seconds above 0 and at most 86400, not %1"),
                    {Quoted(*value)}));
            }
        } else if (const QtOption qt = ClassifyQtOption(argument); qt != QtOption::None) {
            // The increment runs only for an option that takes a value. It skips that value, which
            // would otherwise be read as an argument of its own and reported as unexpected.
            if (qt == QtOption::WithValue && ++i >= argc) {
                mistake(FormatText(TranslateText("CommandLine", "Qt's option %1 needs a value"),
                                   {Quoted(argument)}));
            }
        } else if (argument.starts_with('-')) {
            mistake(
                FormatText(TranslateText("CommandLine", "unknown option %1"), {Quoted(argument)}));
        } else {
            mistake(FormatText(TranslateText("CommandLine", "unexpected argument %1"),
                               {Quoted(argument)}));
        }
    }
    // Combinations are judged only here, since the options may come in any order.
    if (!problem && check && autostart) {
        mistake(TranslateText("CommandLine", "--check and --autostart do not go together"));
    }
    // With both --check and --autostart given, the test above has already recorded a mistake, so
    // at most one of them is left to name here.
    if (!problem && copyOption && (check || autostart)) {
        mistake(FormatText(TranslateText("CommandLine", "%1 and %2 do not go together"),
                           {*copyOption, check ? "--check" : "--autostart"}));
    }
    // Also catches "--status --host x", as --status does not make --host meaningful.
    if (!problem && !check && checkOnly) {
        mistake(
            FormatText(TranslateText("CommandLine", "%1 goes only with --check"), {*checkOnly}));
    }
    // Comes before help and version, so "--help --bogus" reports the mistake. By now check is
    // known even if --check stood after the faulty argument.
    if (problem) {
        return Mistake(*problem, check);
    }
    using enum CommandLine::Action;
    // Help wins over version, and both win over any action given beside them: "--check --help"
    // shows the help and probes nothing.
    if (help || version) {
        return {help ? Help : Version, {}, {}, {}};
    }
    if (check) {
        return {Check, {}, {}, checkOptions};
    }
    if (autostart) {
        return {*autostart ? AutostartOn : AutostartOff, {}, {}, {}};
    }
    if (copyAction) {
        return {*copyAction, {}, {}, {}};
    }
    return {};
}

namespace {

// A text and the end of its line.
void Say(std::FILE* stream, const std::string& text) {
    // fputs writes the text as it is; as a printf format, a '%' in a path would be read as a
    // conversion.
    std::fputs(text.c_str(), stream);
    std::fputc('\n', stream);
}

// Returns 0 when the desktop session is set as asked and 1 when that failed, with the reason on
// the error stream.
int Autostart(bool on, std::FILE* out, std::FILE* err) {
    // Used only in the messages; the calls that write and remove the entry get the file name.
    const std::string path = AutostartPath(kDesktopFile);
    std::string error;
    if (on) {
        const AutostartEntry entry{kDesktopFile, "Tethrin",
                                   "Keep an idle network connection from being hung up", "tethrin",
                                   ExecutablePath()};
        if (!WriteAutostartEntry(entry, &error)) {
            std::fprintf(err, "tethrin: %s\n", error.c_str());
            return 1;
        }
        Say(out, FormatText(TranslateText("CommandLine",
                                          "Tethrin will start with your desktop session: wrote %1"),
                            {path}));
        return 0;
    }
    switch (RemoveAutostartEntry(kDesktopFile, &error)) {
        case RemoveResult::Removed:
            Say(out, FormatText(TranslateText("CommandLine",
                                              "Tethrin will no longer start with "
                                              "your desktop session: removed %1"),
                                {path}));
            return 0;
        // Nothing to remove counts as success, so a script can ask for off repeatedly and get 0.
        case RemoveResult::Absent:
            Say(out, FormatText(TranslateText("CommandLine",
                                              "Tethrin was not starting with your "
                                              "desktop session: there is no %1"),
                                {path}));
            return 0;
        case RemoveResult::Failed:
            // Leaves the switch for the shared error message and status 1 below.
            break;
    }
    std::fprintf(err, "tethrin: %s\n", error.c_str());
    return 1;
}

}  // namespace

int RunCommandLine(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
    switch (commandLine.action) {
        case CommandLine::Action::Help:
            // The usage text is translated first and the service names filled in afterwards, so a
            // translation has to keep its %1.
            Say(out, FormatText(TranslateText("CommandLine", kUsage), {ServiceNamesList()}));
            Say(out, FormatText(TranslateText("CommandLine", "Settings: %1"),
                                {AfxGetApp()->ProfilePath()}));
            Say(out, FormatText(TranslateText("CommandLine", "Help page: %1"), {HelpPageLine()}));
            return 0;
        case CommandLine::Action::Version:
            std::fprintf(out, "tethrin %s\n", TETHRIN_VERSION);
            return 0;
        case CommandLine::Action::AutostartOn:
        case CommandLine::Action::AutostartOff:
            return Autostart(commandLine.action == CommandLine::Action::AutostartOn, out, err);
        case CommandLine::Action::Check:
            return RunCheck(commandLine.check, out, err);
        case CommandLine::Action::CopyStatus:
            return AskRunningCopy(CopyRequest::Status, out, err);
        case CommandLine::Action::CopyStart:
            return AskRunningCopy(CopyRequest::Start, out, err);
        case CommandLine::Action::CopyStop:
            return AskRunningCopy(CopyRequest::Stop, out, err);
        case CommandLine::Action::Mistake:
            // Nothing goes to the output stream, so a script reading it gets no text it could take
            // for a result.
            std::fprintf(err, "%s\n", commandLine.mistake.c_str());
            return kUsageStatus;
        case CommandLine::Action::CheckMistake:
            std::fprintf(err, "%s\n", commandLine.mistake.c_str());
            // A monitoring system reads the output stream, so the short text is repeated there
            // behind the status word. The status is 3 because the usual 2 for a wrong command line
            // would read as kCheckCritical.
            std::fprintf(out, "TETHRIN UNKNOWN - %s\n", commandLine.problem.c_str());
            return kCheckUnknown;
        case CommandLine::Action::Start:
            // Start has nothing to carry out here.
            break;
    }
    return 0;
}
