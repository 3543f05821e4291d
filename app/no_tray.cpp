// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a desktop with no notification area: the status window stands in for the
// icon until a tray appears, so the window never hides where nothing could bring it back.
#include <algorithm>

#include "app/keepalive_dlg.h"
#include "res/resource.h"
#include "system/window_on_screen.h"
#include "winapi/menu.h"
#include "winapi/tray_shell.h"

void CKeepAliveDlg::SetNoTray(BOOL bNoTray) {
    if (m_bNoTray == bNoTray) {
        return;
    }
    m_bNoTray = bNoTray;
    if (bNoTray && GetWidget() != nullptr) {
        m_pOnScreen = std::make_unique<WindowOnScreen>(*GetWidget());
    } else {
        m_pOnScreen.reset();
    }
    GetSystemMenu(TRUE);
    AppendOwnEntriesToSystemMenu();
    CMenu* systemMenu = GetSystemMenu(FALSE);
    CMenu trayMenu;
    if (!bNoTray || systemMenu == nullptr || !trayMenu.LoadMenu(IDR_TRAY_MENU) ||
        trayMenu.GetSubMenu(0) == nullptr) {
        return;
    }
    const auto& present = systemMenu->Items();
    const bool hasAbout = std::any_of(present.begin(), present.end(), [](const CMenu::Item& item) {
        return item.id == IDM_ABOUTBOX;
    });
    systemMenu->AppendMenu(MF_SEPARATOR);
    for (const CMenu::Item& item : trayMenu.GetSubMenu(0)->Items()) {
        const bool lastIsSeparator = systemMenu->Items().back().id == 0;
        if (item.id == 0 && !lastIsSeparator) {
            systemMenu->AppendMenu(MF_SEPARATOR);
        } else if (item.id != 0 && !(item.id == ID_TRAY_ABOUT && hasAbout)) {
            systemMenu->AppendMenu(MF_STRING, item.id, item.text.c_str());
        }
    }
}

BOOL CKeepAliveDlg::IsTrayCommand(UINT nID) const {
    if (m_bNoTray == FALSE) {
        return FALSE;
    }
    CMenu trayMenu;
    if (!trayMenu.LoadMenu(IDR_TRAY_MENU) || trayMenu.GetSubMenu(0) == nullptr) {
        return FALSE;
    }
    const auto& items = trayMenu.GetSubMenu(0)->Items();
    return nID != 0 && std::any_of(items.begin(), items.end(),
                                   [nID](const CMenu::Item& item) { return item.id == nID; })
               ? TRUE
               : FALSE;
}

LRESULT CKeepAliveDlg::OnTrayHostChanged(WPARAM wParam, LPARAM) {
    const BOOL noTray = wParam != 0 ? FALSE : TRUE;
    const BOOL lost = noTray && !m_bNoTray;
    SetNoTray(noTray);
    if (lost) {
        // The icon went with the tray: the window is the way back to the program again.
        OnStatus();
    }
    return 0;
}

void CKeepAliveDlg::OnOK() {
    if (m_bNoTray) {
        ShowWindow(SW_MINIMIZE);
        return;
    }
    CDialog::OnOK();
}

void CKeepAliveDlg::OnCancel() {
    if (m_bNoTray) {
        ShowWindow(SW_MINIMIZE);
        return;
    }
    CDialog::OnCancel();
}
