// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: starts sockets and creates the main window.
#pragma once

#include "winapi/win_app.h"

class CKeepAliveDlg;

class CKeepAliveApp : public CWinApp {
public:
    CKeepAliveApp();

    BOOL InitInstance() override;
    // Every help request of the program opens the help contents.
    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;

    CKeepAliveDlg* m_pKeepAliveDlg;
    // Where later starts in the session ask this one for its status window; -1 for none.
    int m_nInstanceSocket = -1;
};
