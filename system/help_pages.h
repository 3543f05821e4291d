// Where a program's HTML help page is, and opening it in the desktop's browser. The page is
// <name>.html, <name> the executable's own, in its documentation folder: installed
// (<bin>/../share/doc/<name>/) or beside the build (<bin>/help/).
#pragma once

#include <string>
#include <vector>

// Where the page is looked for, in order, for the executable at exePath.
std::vector<std::string> HelpPageCandidates(const std::string& exePath);
// Those of the candidates that can be read now, in the same order.
std::vector<std::string> ReadableHelpPages(const std::string& exePath);

// Opens a local file in the desktop's browser; true when the desktop took it. Needs the
// QGuiApplication.
bool OpenInDesktopBrowser(const std::string& path);
