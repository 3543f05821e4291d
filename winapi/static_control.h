// SPDX-License-Identifier: GPL-3.0-or-later
// CStatic: a text or icon static of a dialog, bound by DDX_Control.
#pragma once

#include "winapi/wnd.h"

class CStatic : public CWnd {
public:
    // Puts the picture in place of the one shown, where the control stands; returns the one it
    // had. A null icon leaves the control blank; the picture it shows already changes nothing.
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;
};
