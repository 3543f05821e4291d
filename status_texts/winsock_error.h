// SPDX-License-Identifier: GPL-3.0-or-later
// The short English text shown on a status line for a Windows Sockets error code.
#pragma once

#include "winapi/string_table.h"

class CWinsockError {
public:
    // Every code yields a text: one the table does not know, or whose entry loads empty, yields
    // "Winsock error not defined". Loaded afresh each call, never cached.
    CString GetErrorText(int errorCode) const;
};
