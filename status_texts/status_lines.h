// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the status window's host line and per-service status lines.
#pragma once

#include "winapi/string_table.h"

CString HostLine(const CString& host);
CString ConnectedLine(int service);
CString ErrorLine(int service, int errorCode);
// notSelected is the string table's text for it, loaded once by the caller for all six lines.
CString NotSelectedLine(int service, const CString& notSelected);
