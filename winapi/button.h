// SPDX-License-Identifier: GPL-3.0-or-later
// CButton: a push button, check box, radio button or group box of a dialog, bound by DDX_Control.
#pragma once

#include "winapi/wnd.h"

inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

// The notification a button's click sends its dialog, in the high word of WM_COMMAND's wParam.
inline constexpr WORD BN_CLICKED = 0;

class CButton : public CWnd {
public:
    // BST_CHECKED or BST_UNCHECKED; unchecked for a button that cannot be checked.
    int GetCheck() const;
    // Sets this button's mark alone: the others of a radio group keep theirs, as they do when
    // the program (not the user) sets a mark.
    void SetCheck(int nCheck);
};
