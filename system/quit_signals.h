// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGINT and SIGHUP end the program the way its Exit command does: the handler only
// writes to a socket pair, and the event loop reads it and calls back on the main thread.
#pragma once

#include <functional>

// From the first moment of the program, before there is an event loop: the handlers are in
// place, and a signal caught before a callback is installed waits for it. Returns false when the
// socket pair or a handler cannot be set up.
bool CatchQuitSignals();

// Main thread, with the QApplication in place; catches the signals if that is not done yet. A
// second call replaces the callback. Returns false as CatchQuitSignals does.
bool InstallQuitSignals(std::function<void()> onQuit);
