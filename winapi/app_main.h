// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry point on the Qt event loop, standing in for the framework's own.
#pragma once

// Catches the quit signals first of all, creates the QApplication (on the offscreen platform
// when there is no display and the command line names neither a platform nor a display, saying
// so once on standard error), runs AfxGetApp()->InitInstance
// and, when it succeeds, the event loop until a quit; then ExitInstance. Returns the quit's exit
// code, or 0 when InitInstance failed. Until InitInstance installs a callback of its own, a quit
// signal ends the loop with 0, and a lost display ends the process with 1 after ExitInstance. A
// display that cannot be opened ends it with 1 and one line naming it. After a thread has been
// ended by force the process ends here, with that code, without static destruction.
int AfxWinMain(int argc, char** argv);

// Ends the event loop with exitCode once the events already queued have been handled.
void AfxPostQuitMessage(int exitCode);
