// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in for a window's system menu: its context menu, with the standard entries and what
// the program appends, and the default handling of those entries' commands.
#include <QCoreApplication>
#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <utility>

#include "winapi/menu.h"
#include "winapi/post_message.h"
#include "winapi/wnd.h"

void CWnd::SystemMenuDeleter::operator()(CMenu* menu) const {
    delete menu;
}

void CWnd::OnSysCommand(UINT nID, LPARAM) {
    if (!m_pWidget) {
        return;
    }
    QWindow* window = m_pWidget->windowHandle();
    // Windows reserves the low four bits of a system command, so 0xF063 is handled as 0xF060,
    // SC_CLOSE.
    switch (nID & 0xFFF0) {
        case SC_CLOSE:
            m_pWidget->close();
            break;
        case SC_MOVE:
            // The widget has no QWindow until its native window is made.
            if (window != nullptr) {
                window->startSystemMove();
            }
            break;
        default:
            break;
    }
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
    if (!m_pWidget) {
        return nullptr;
    }
    const bool fresh = !m_pSystemMenu;
    if (fresh || bRevert) {
        m_pSystemMenu.reset(new CMenu);
        m_pSystemMenu->CreatePopupMenu();
        // The standard entries in the user's language, as Qt's own window menus have them.
        const std::pair<UINT, const char*> standard[] = {{SC_MOVE, "&Move"}, {SC_CLOSE, "&Close"}};
        for (const auto& [id, text] : standard) {
            m_pSystemMenu->AppendMenu(
                MF_STRING, id,
                QCoreApplication::translate("QMdiSubWindow", text).toStdString().c_str());
        }
    }
    if (fresh) {
        QWidget* widget = m_pWidget;
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(
            widget, &QWidget::customContextMenuRequested, widget, [this, widget](const QPoint& at) {
                const QPoint global = widget->mapToGlobal(at);
                const HWND hwnd = m_hWnd;
                const auto id = static_cast<UINT>(m_pSystemMenu->TrackPopupMenu(
                    TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, global.x(), global.y(), this));
                if (id != 0) {
                    PostMessage(hwnd, WM_SYSCOMMAND, id, 0);
                }
            });
    }
    return bRevert ? nullptr : m_pSystemMenu.get();
}
