// SPDX-License-Identifier: GPL-3.0-or-later
// What the program's command line asks for. Tethrin's own options are GNU-style long ones; Qt's
// options are left for QApplication to read; anything else is a mistake that starts nothing.
#pragma once

#include <cstdio>
#include <string>

#include "app/check_command.h"

struct CommandLine {
    // CheckMistake: a mistake on a command line with --check, told as a check tells it.
    enum class Action {
        Start,
        Help,
        Version,
        AutostartOn,
        AutostartOff,
        Check,
        // The running copy: its state, a start or a stop of its service.
        CopyStatus,
        CopyStart,
        CopyStop,
        Mistake,
        CheckMistake
    };
    Action action = Action::Start;
    std::string mistake;  // the one-line message for Mistake and CheckMistake
    std::string problem;  // what is wrong, in those few words the message gives
    CheckOptions check;   // for Check
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// Carries out every action but Start, writing to `out` and `err`; returns the exit status.
int RunCommandLine(const CommandLine& commandLine, std::FILE* out, std::FILE* err);

// The status of a command line that is wrong, as the shell's built-ins have it.
inline constexpr int kUsageStatus = 2;
