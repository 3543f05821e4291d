// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: names the product and its version. No state of its own.
#pragma once

#include "winapi/dialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};
