// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's start-up in a child process, with something happening once a handler of the
// main window runs a modal loop (the tray menu, a box, the Options sheet): what the tests of an
// end that comes inside such a loop share. The program says on standard error "open" when the
// loop is open, when its icon leaves and whether a loop still ran then, and "ExitInstance".
#pragma once

#include <functional>

#include "winapi/win_types.h"

class CWinApp;

struct ModalScenario {
    // Opens the loop, from the main window's first turn of the event loop.
    std::function<void(HWND mainWindow)> open;
    // Runs once a popup or a modal window is open.
    std::function<void()> whenOpen;
    // Sets the profile up before the program starts.
    std::function<void(CWinApp& app)> profile;
    // A platform of Qt's to run on; null for the offscreen one the test main gives.
    const char* platform = nullptr;
};

// Runs the program in this (child) process and exits with its status.
[[noreturn]] void RunModalScenario(const ModalScenario& scenario);
