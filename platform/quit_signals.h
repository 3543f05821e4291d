// SIGTERM, SIGINT and SIGHUP end the program the way its Exit command does: the handler only
// writes to a socket pair, and the event loop reads it and calls back on the main thread.
#pragma once

#include <functional>

// Main thread, with the QApplication in place. A second call replaces the callback. Returns
// false when the socket pair or a handler cannot be set up.
bool InstallQuitSignals(std::function<void()> onQuit);
