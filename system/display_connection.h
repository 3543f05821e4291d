// SPDX-License-Identifier: GPL-3.0-or-later
// Qt tells of a display it cannot open, or of one it has lost, only in its own messages, and ends
// the process itself right after them: an abort, or exit(1) from inside the event loop while
// other threads still run. These calls put one line of the program's own in their place and let
// the program end as it ends itself, with status 1.
#pragma once

#include <functional>

// Main thread, before the QApplication exists: puts a Qt message handler in front of the one in
// place, which gets every other message unchanged. What Qt says while it opens the display is
// held back until DisplayOpened; should no platform start, the process ends with status 1 after
// one line, "<programName>: cannot open the X display :1" or, for a platform Qt does not have,
// one that names it and those Qt has. Once the display is lost, the one line is
// "<programName>: lost the connection to the display; ending" and Qt's messages go nowhere.
void WatchDisplayConnection(const char* programName);

// The QApplication exists: what Qt said while it opened the display goes on, in order.
void DisplayOpened();

// Main thread. `onLost` runs on the main thread when the display is lost: at once if Qt said so
// there, inside whatever loop, menu or box is running then (nothing returns into them), else as
// soon as the event loop takes it. The process ends with status 1 when it returns, or when the
// main thread has not begun it within 3.5 s. A second call replaces it; an empty one leaves
// nothing to run.
void InstallDisplayLost(std::function<void()> onLost);
