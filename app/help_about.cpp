// Help and About: the tray menu's commands and the About entry of the system menu.
#include "app/about_dlg.h"
#include "app/keepalive_dlg.h"
#include "res/resource.h"
#include "winapi/win_app.h"

void CKeepAliveDlg::AppendAboutToSystemMenu() {
    const CString about = LoadString(IDS_ABOUTBOX);
    CMenu* systemMenu = GetSystemMenu(FALSE);
    if (systemMenu != nullptr && !about.empty()) {
        systemMenu->AppendMenu(MF_SEPARATOR);
        systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about.c_str());
    }
}

void CKeepAliveDlg::OnHelpContents() {
    AfxGetApp()->WinHelp(0, HELP_FINDER);
}

void CKeepAliveDlg::OnAbout() {
    CAboutDlg about;
    about.DoModal();
}

void CKeepAliveDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if (IsTrayCommand(nID)) {
        SendMessage(WM_COMMAND, nID, 0);
        return;
    }
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        OnAbout();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}
