// The program's entry point on the Qt event loop, standing in for the framework's own.
#pragma once

// Creates the QApplication (on the offscreen platform when there is no display and the command
// line names neither a platform nor a display, saying so once on standard error), runs
// AfxGetApp()->InitInstance and, when it succeeds, the event loop until a quit; then ExitInstance.
// Returns the quit's exit code, or 0 when InitInstance failed.
int AfxWinMain(int argc, char** argv);

// Ends the event loop with exitCode once the events already queued have been handled.
void AfxPostQuitMessage(int exitCode);
