// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/keepalive_app.h"

#include <QCoreApplication>

#include "app/keepalive_dlg.h"
#include "app/single_instance.h"
#include "res/resource.h"
#include "system/display_connection.h"
#include "system/quit_signals.h"
#include "winapi/message_box.h"
#include "winapi/modal_loop.h"
#include "winapi/post_message.h"
#include "winapi/winsock.h"

CKeepAliveApp::CKeepAliveApp() : m_pKeepAliveDlg(nullptr) {}

BOOL CKeepAliveApp::InitInstance() {
    if (!AfxSocketInit()) {
        AfxMessageBox(IDP_SOCKETS_INIT_FAILED, MB_OK);
        return FALSE;
    }
    if (m_pKeepAliveDlg == nullptr) {
        m_pKeepAliveDlg = new CKeepAliveDlg(nullptr);
    }
    m_pMainWnd = m_pKeepAliveDlg;
    m_pKeepAliveDlg->SetIcon(LoadIcon(IDR_MAINFRAME), FALSE);
    // A signal ends the program the way Exit does, but never inside a menu or box that a handler
    // of the window still runs. Once the window is gone the post goes nowhere.
    const HWND mainWindow = m_pKeepAliveDlg->GetSafeHwnd();
    InstallQuitSignals([mainWindow] {
        AfterModalLoops([mainWindow] { PostMessage(mainWindow, WM_COMMAND, ID_TRAY_EXIT, 0); });
    });
    // Qt ends the process as soon as a lost display has been said: Exit runs at once, inside any
    // menu or box that is open, since nothing returns into them. A window already gone has been
    // through it.
    InstallDisplayLost([this] {
        if (m_pMainWnd != nullptr) {
            m_pMainWnd->SendMessage(WM_COMMAND, ID_TRAY_EXIT, 0);
        }
        ExitInstance();
    });
    if (m_nInstanceSocket >= 0) {
        // Requests that come once the main window is gone find nothing to act on.
        const auto dialog = [this] { return m_pMainWnd != nullptr ? m_pKeepAliveDlg : nullptr; };
        AnswerLaterStarts(qApp, m_nInstanceSocket, mainWindow,
                          {.start = [dialog]() -> std::optional<Steering> {
                               if (CKeepAliveDlg* dlg = dialog()) {
                                   return dlg->StartOnRequest();
                               }
                               return std::nullopt;
                           },
                           .stop = [dialog]() -> std::optional<Steering> {
                               if (CKeepAliveDlg* dlg = dialog()) {
                                   return dlg->StopOnRequest();
                               }
                               return std::nullopt;
                           },
                           .state = [dialog]() -> std::optional<CopyState> {
                               if (CKeepAliveDlg* dlg = dialog()) {
                                   return dlg->CopyStateNow();
                               }
                               return std::nullopt;
                           }});
    }
    return TRUE;
}

void CKeepAliveApp::WinHelp(DWORD_PTR, UINT) {
    CWinApp::WinHelp(0, HELP_FINDER);
}
