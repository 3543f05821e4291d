// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <optional>
#include <string_view>
#include <vector>

#include "system/autostart_entry.h"
#include "system/help_pages.h"
#include "system/qt_options.h"
#include "system/user_paths.h"
#include "winapi/resource_text.h"
#include "winapi/win_app.h"

namespace {

constexpr const char* kDesktopFile = "tethrin.desktop";

// The text of --help, before a blank line and the two lines of where things are.
const char* const kUsage = RESOURCE_TEXT(
    "CommandLine",
    "Usage: tethrin [--autostart on|off] [Qt options]\n"
    "Keeps an idle network connection from being hung up: at a fixed interval it holds short\n"
    "conversations with standard services on one host. It lives in the notification area.\n"
    "\n"
    "  -h, --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "      --autostart on  start Tethrin with your desktop session, then exit\n"
    "      --autostart off no longer start it with your desktop session, then exit\n"
    "\n"
    "Qt's own options work too, among them -platform NAME and -display DISPLAY.\n"
    "A second start in the same session shows the running one's status window.\n");

CommandLine Mistake(std::string text) {
    return {CommandLine::Action::Mistake,
            FormatText(TranslateText("CommandLine", "tethrin: %1 (see tethrin --help)"), {text})};
}

// At most kEchoedLength characters of what the user typed, on the one line of the message: a
// longer text ends in an ellipsis, a control character shows as '?'.
constexpr std::size_t kEchoedLength = 60;

std::string Quoted(std::string_view text) {
    std::string shown(text.substr(0, kEchoedLength));
    for (char& c : shown) {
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
    if (const std::vector<std::string> readable = ReadableHelpPages(exe); !readable.empty()) {
        return readable.front();
    }
    std::string line = TranslateText("CommandLine", "not found; looked for");
    for (const std::string& path : HelpPageCandidates(exe)) {
        line += " " + path;
    }
    return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    bool help = false;
    bool version = false;
    std::optional<bool> autostart;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--autostart" || argument.starts_with("--autostart=")) {
            std::string_view value;
            if (argument != "--autostart") {
                value = argument.substr(argument.find('=') + 1);
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                return Mistake(TranslateText("CommandLine", "--autostart needs on or off"));
            }
            if (value != "on" && value != "off") {
                return Mistake(
                    FormatText(TranslateText("CommandLine", "--autostart takes on or off, not %1"),
                               {Quoted(value)}));
            }
            if (autostart && *autostart != (value == "on")) {
                return Mistake(TranslateText("CommandLine", "--autostart given both on and off"));
            }
            autostart = value == "on";
        } else if (const QtOption qt = ClassifyQtOption(argument); qt != QtOption::None) {
            if (qt == QtOption::WithValue && ++i >= argc) {
                return Mistake(
                    FormatText(TranslateText("CommandLine", "Qt's option %1 needs a value"),
                               {Quoted(argument)}));
            }
        } else if (argument.starts_with('-')) {
            return Mistake(
                FormatText(TranslateText("CommandLine", "unknown option %1"), {Quoted(argument)}));
        } else {
            return Mistake(FormatText(TranslateText("CommandLine", "unexpected argument %1"),
                                      {Quoted(argument)}));
        }
    }
    using enum CommandLine::Action;
    if (help || version) {
        return {help ? Help : Version, {}};
    }
    if (autostart) {
        return {*autostart ? AutostartOn : AutostartOff, {}};
    }
    return {};
}

namespace {

// A text and the end of its line.
void Say(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
    std::fputc('\n', stream);
}

int Autostart(bool on, std::FILE* out, std::FILE* err) {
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
        case RemoveResult::Absent:
            Say(out, FormatText(TranslateText("CommandLine",
                                              "Tethrin was not starting with your "
                                              "desktop session: there is no %1"),
                                {path}));
            return 0;
        case RemoveResult::Failed:
            break;
    }
    std::fprintf(err, "tethrin: %s\n", error.c_str());
    return 1;
}

}  // namespace

int RunCommandLine(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
    switch (commandLine.action) {
        case CommandLine::Action::Help:
            Say(out, TranslateText("CommandLine", kUsage));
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
        case CommandLine::Action::Mistake:
            std::fprintf(err, "%s\n", commandLine.mistake.c_str());
            return kUsageStatus;
        case CommandLine::Action::Start:
            break;
    }
    return 0;
}
