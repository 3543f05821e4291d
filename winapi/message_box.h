// SPDX-License-Identifier: GPL-3.0-or-later
// AfxMessageBox: a modal box titled with the application title, with an OK button. Tests put a
// recorder in place of the box.
#pragma once

#include <vector>

#include "winapi/string_table.h"
#include "winapi/win_types.h"

inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;

// Main thread only. Returns IDOK.
int AfxMessageBox(const CString& text, UINT type = MB_OK);
int AfxMessageBox(UINT stringId, UINT type = MB_OK);

// What AfxMessageBox shows when no recorder is in place. On a platform with no screen (offscreen)
// nobody could close a modal box, so the text goes to standard error instead.
int ShowMessageBox(const CString& caption, const CString& text, UINT type);
