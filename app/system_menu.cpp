// SPDX-License-Identifier: GPL-3.0-or-later
// The status window's system menu, which the layer stands in for with a context menu: its About
// and History entries, and the commands chosen from them.
#include "app/keepalive_dlg.h"
#include "res/resource.h"
#include "winapi/menu.h"
#include "winapi/string_table.h"

void CKeepAliveDlg::AppendOwnEntriesToSystemMenu() {
    const CString about = LoadString(IDS_ABOUTBOX);
    CMenu* systemMenu = GetSystemMenu(FALSE);
    if (systemMenu != nullptr && !about.empty()) {
        systemMenu->AppendMenu(MF_SEPARATOR);
        systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about.c_str());
    }
    const CString history = LoadString(IDS_HISTORY_MENU);
    if (systemMenu != nullptr && !history.empty()) {
        systemMenu->AppendMenu(MF_STRING, IDM_HISTORY, history.c_str());
    }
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
    if ((nID & 0xFFF0) == IDM_HISTORY) {
        OnHistory();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}
