// SPDX-License-Identifier: GPL-3.0-or-later
// CComboBox: an editable drop-down combo box of a dialog, bound by DDX_Control. Its text
// (GetWindowText, SetWindowText) is the edit part's.
#pragma once

#include "winapi/wnd.h"

inline constexpr int CB_ERR = -1;

class CComboBox : public CWnd {
public:
    // Adds an entry to the list, at its place without regard to case in a sorted list (after
    // the entries equal to it), at the end otherwise. The edit part keeps its text. Returns the
    // entry's index, or CB_ERR.
    int AddString(const char* text);
    // The first entry after nIndexStart (-1: from the first), going round the list, that equals
    // text as a whole without regard to case; CB_ERR when none does.
    int FindStringExact(int nIndexStart, const char* text) const;
    int GetCount() const;
    // Empty for an index the list does not hold.
    void GetLBText(int nIndex, CString& text) const;
    // The most characters the edit part takes, typed or pasted; 0 for no limit of its own.
    BOOL LimitText(int nMaxChars);
};
