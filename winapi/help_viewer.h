// SPDX-License-Identifier: GPL-3.0-or-later
// WinHelp's viewer on this desktop: the application's HTML help page (system/help_pages.h) in the
// program's own help window (system/help_window.h). When it cannot be shown, a message box says
// where it was looked for.
#pragma once

#include <functional>
#include <string>

#include "system/help_window.h"
#include "winapi/win_app.h"

class BrowserHelpViewer final : public HelpViewer {
public:
    // Shows a local HTML file; true when it could.
    using FileOpener = std::function<bool(const std::string& path)>;

    // With no opener, the help window. exePath: this process's executable when empty.
    explicit BrowserHelpViewer(FileOpener opener = {}, std::string exePath = {});

    // The contents for every command but HELP_QUIT, which puts the window away.
    void Show(DWORD_PTR dwData, UINT nCmd) override;

private:
    HelpWindow m_window;
    FileOpener m_opener;
    std::string m_strExePath;
};
