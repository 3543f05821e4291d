// SPDX-License-Identifier: GPL-3.0-or-later
// Help and About: the tray menu's commands.
#include "app/about_dlg.h"
#include "app/keepalive_dlg.h"
#include "winapi/win_app.h"

void CKeepAliveDlg::OnHelpContents() {
    AfxGetApp()->WinHelp(0, HELP_FINDER);
}

void CKeepAliveDlg::OnAbout() {
    CAboutDlg about;
    about.DoModal();
}
