// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line options that Qt itself reads (QGuiApplication, QApplication and the X11
// platform), so that a program can tell them from its own and from mistakes before Qt starts.
#pragma once

#include <string_view>

enum class QtOption {
    None,       // not one of Qt's
    Flag,       // stands alone
    WithValue,  // takes the next argument as its value
};

// Qt accepts each option with one dash or two, and a few as "-option=value" in one argument.
QtOption ClassifyQtOption(std::string_view argument);

// True when the arguments (argv[0] the program) give Qt a platform or a display to use.
bool NamesPlatformOrDisplay(int argc, const char* const* argv);

// True when QT_QPA_PLATFORM names a platform, which Qt takes as it takes -platform.
bool EnvironmentNamesPlatform();
