// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/about_dlg.h"

#include "res/resource.h"

// Passes the About box's dialog resource to the base class, nothing more.
CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
