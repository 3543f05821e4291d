// SPDX-License-Identifier: GPL-3.0-or-later
// Where a program's HTML help page is. The page is <name>.html, <name> the executable's own, in
// its help folder: installed (<bin>/../share/<name>/help/), which is not the documentation
// folder since a system may leave that out, or beside the build (<bin>/help/). A page in another
// language is <name>.<language>.html beside it, with the same pictures.
#pragma once

#include <string>
#include <vector>

// Where the page is looked for, in order, for the executable at exePath: in `language` ("de"),
// when one is given, before the English page.
std::vector<std::string> HelpPageCandidates(const std::string& exePath,
                                            const std::string& language = {});
// Those of the candidates that can be read now, in the same order.
std::vector<std::string> ReadableHelpPages(const std::string& exePath,
                                           const std::string& language = {});
