// WinHelp's viewer on this desktop: the application's HTML help page (system/help_pages.h) in the
// desktop's browser. When it cannot be opened, a message box says where it was looked for.
#pragma once

#include <functional>
#include <string>

#include "winapi/win_app.h"

class BrowserHelpViewer final : public HelpViewer {
public:
    // Opens a local file in the desktop's browser; true when the desktop took it.
    using FileOpener = std::function<bool(const std::string& path)>;

    // With no opener, the desktop's own. exePath: this process's executable when empty.
    explicit BrowserHelpViewer(FileOpener opener = {}, std::string exePath = {});

    void Show(DWORD_PTR dwData, UINT nCmd) override;

private:
    FileOpener m_opener;
    std::string m_strExePath;
};
