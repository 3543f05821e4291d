// The help viewer of the desktop: the application's HTML help page in the desktop's browser. The
// page is <name>.html, <name> the executable's own, in its documentation folder: installed
// (<bin>/../share/doc/<name>/) or beside the build (<bin>/help/). When it cannot be opened, a
// message box says where it was looked for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "winapi/win_app.h"

// Where the page is looked for, in order, for the executable at exePath.
std::vector<std::string> HelpPageCandidates(const std::string& exePath);
// Those of the candidates that can be read now, in the same order.
std::vector<std::string> ReadableHelpPages(const std::string& exePath);

class BrowserHelpViewer final : public HelpViewer {
public:
    // Opens a local file in the desktop's browser; true when the desktop took it.
    using FileOpener = std::function<bool(const std::string& path)>;

    // With no opener, the desktop's own (QDesktopServices). exePath: this process's executable
    // when empty.
    explicit BrowserHelpViewer(FileOpener opener = {}, std::string exePath = {});

    void Show(DWORD_PTR dwData, UINT nCmd) override;

private:
    FileOpener m_opener;
    std::string m_strExePath;
};
