// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/menu.h"

#include <QAction>
#include <QMenu>

#include "system/pointer_position.h"
#include "winapi/menu_testing.h"
#include "winapi/modal_loop.h"
#include "winapi/post_message.h"
#include "winapi/resource_text.h"
#include "winapi/wnd.h"

namespace {

// Keeps a menu as a list of items, with nested CMenu objects for its popups, and builds Qt's menu
// from it only while it is shown. LoadMenu or CreatePopupMenu must come first, because m_bExists
// gates appending and tracking. TrackPopupMenu ends in Chosen, which returns the id or posts it to
// the owner. While activeRecorder is set, the menu is recorded there and the recorder's choice
// takes the place of the user's.
PopupMenuRecorder* activeRecorder = nullptr;

// Calls itself for nested popups. The command id travels as the action's data, where
// TrackPopupMenu reads it back.
void Fill(QMenu& menu, const std::vector<CMenu::Item>& items) {
    for (const CMenu::Item& item : items) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            menu.addSeparator();
        } else if ((item.flags & MF_POPUP) != 0 && item.popup) {
            Fill(*menu.addMenu(QString::fromStdString(item.text)), item.popup->Items());
        } else {
            menu.addAction(QString::fromStdString(item.text))->setData(item.id);
        }
    }
}

// With TPM_RETURNCMD an id of 40 is returned as 40; without it 40 is posted and the result is
// TRUE. Leaving the menu gives id 0, which posts nothing but still returns TRUE.
BOOL Chosen(UINT flags, HWND owner, UINT id) {
    if ((flags & TPM_RETURNCMD) != 0) {
        return static_cast<BOOL>(id);
    }
    if (id != 0) {
        PostMessage(owner, WM_COMMAND, id, 0);
    }
    return TRUE;
}

}  // namespace

const MenuTemplate* FindMenuTemplate(UINT id) {
    for (const MenuTemplate& menu : ApplicationMenuTable()) {
        if (menu.id == id) {
            return &menu;
        }
    }
    return nullptr;
}

CMenu::~CMenu() {
    DestroyMenu();
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
    const MenuTemplate* menuTemplate = FindMenuTemplate(nIDResource);
    if (m_bExists || menuTemplate == nullptr) {
        return FALSE;
    }
    m_bExists = true;
    for (const MenuPopupTemplate& popupTemplate : menuTemplate->popups) {
        auto popup = std::make_unique<CMenu>();
        // AppendMenu refuses a menu that does not exist yet, so the popup is created before its
        // items are added.
        popup->CreatePopupMenu();
        for (const MenuItemTemplate& item : popupTemplate.items) {
            popup->AppendMenu(item.flags, item.id, TranslateText(kMenuContext, item.text).c_str());
        }
        // Added directly, because AppendMenu takes no MF_POPUP items. Texts are translated here
        // once and stay as they are until the menu is loaded again.
        m_items.push_back(
            Item{MF_POPUP, 0, TranslateText(kMenuContext, popupTemplate.text), std::move(popup)});
    }
    return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
    if (m_bExists) {
        return FALSE;
    }
    m_bExists = true;
    return TRUE;
}

BOOL CMenu::DestroyMenu() {
    if (!m_bExists) {
        return FALSE;
    }
    // This also destroys the nested popups, so pointers obtained from GetSubMenu end here.
    m_items.clear();
    m_bExists = false;
    return TRUE;
}

// Separators count as positions: after an item and a separator, a popup is at 2.
CMenu* CMenu::GetSubMenu(int nPos) const {
    if (nPos < 0 || static_cast<std::size_t>(nPos) >= m_items.size()) {
        return nullptr;
    }
    return m_items[static_cast<std::size_t>(nPos)].popup.get();
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem) {
    if (!m_bExists || (nFlags & MF_POPUP) != 0) {
        return FALSE;
    }
    if ((nFlags & MF_SEPARATOR) != 0) {
        m_items.push_back(Item{MF_SEPARATOR, 0, {}, nullptr});
    } else {
        m_items.push_back(Item{nFlags, static_cast<UINT>(nIDNewItem),
                               lpszNewItem != nullptr ? lpszNewItem : "", nullptr});
    }
    return TRUE;
}

int CMenu::GetMenuItemCount() const {
    // An existing menu without items gives 0, which differs from the -1 of no menu.
    return m_bExists ? static_cast<int>(m_items.size()) : -1;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT*) {
    if (!m_bExists || m_items.empty() || pWnd == nullptr || !pWnd->GetSafeHwnd()) {
        return FALSE;
    }
    // Taken before the menu runs, so that pWnd is not touched afterwards; a post to a window that
    // has gone is dropped.
    const HWND owner = pWnd->GetSafeHwnd();
    if (activeRecorder != nullptr) {
        RecordedPopupMenu recorded{{}, {}, POINT{x, y}, nFlags, owner};
        // Only the top level is recorded; the items inside a popup are not.
        for (const Item& item : m_items) {
            recorded.ids.push_back(item.id);
            recorded.texts.push_back(item.text);
        }
        activeRecorder->m_menus.push_back(std::move(recorded));
        return Chosen(nFlags, owner, activeRecorder->m_nChoice);
    }
    QMenu menu;
    Fill(menu, m_items);
    QAction* chosen = nullptr;
    {
        // Declared after the menu its cancel closes, and ended by this block before the choice is
        // delivered. The menu outlives the block, so the chosen action is still valid below.
        ModalLoop loop([&menu] { menu.close(); });
        // Either button picks an item, as TPM_RIGHTBUTTON asks: Qt's menus take both anyway.
        chosen = menu.exec(QPoint(x, y));
    }
    return Chosen(nFlags, owner, chosen != nullptr ? chosen->data().toUInt() : 0);
}

BOOL GetCursorPos(POINT* lpPoint) {
    if (lpPoint == nullptr) {
        return FALSE;
    }
    const QPoint pos = PointerPosition();
    *lpPoint = POINT{pos.x(), pos.y()};
    return TRUE;
}

// Recorders nest as a stack, so they must be destroyed in the reverse order of their creation.
PopupMenuRecorder::PopupMenuRecorder() : m_pPrevious(activeRecorder) {
    activeRecorder = this;
}

PopupMenuRecorder::~PopupMenuRecorder() {
    activeRecorder = m_pPrevious;
}
