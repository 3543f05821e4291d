// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: popup menus recorded instead of shown, and answered with a chosen item.
#pragma once

#include <vector>

#include "winapi/string_table.h"
#include "winapi/win_types.h"

struct RecordedPopupMenu {
    std::vector<UINT> ids;  // 0 for a separator
    std::vector<CString> texts;
    POINT point;
    UINT flags;
    HWND owner;
};

// While one lives, TrackPopupMenu records the menu instead of showing it and answers with the
// choice set for it (none unless Choose was called), posted as a real choice is.
class PopupMenuRecorder {
public:
    PopupMenuRecorder();
    ~PopupMenuRecorder();
    PopupMenuRecorder(const PopupMenuRecorder&) = delete;
    PopupMenuRecorder& operator=(const PopupMenuRecorder&) = delete;

    void Choose(UINT id) { m_nChoice = id; }
    const std::vector<RecordedPopupMenu>& Menus() const { return m_menus; }

private:
    friend class CMenu;
    std::vector<RecordedPopupMenu> m_menus;
    UINT m_nChoice = 0;
    PopupMenuRecorder* m_pPrevious;
};
