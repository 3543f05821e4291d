// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the status window's host line and per-service status lines.
#pragma once

#include "winapi/string_table.h"

CString HostLine(const CString& host);
CString ConnectedLine(int service);
CString ErrorLine(int service, int errorCode);
// A service that answered, but not as it should: where a text must tell it from Connected (the
// status window's line says Connected, as the conversation completed its steps).
CString UnexpectedAnswerLine(int service);
// "FTP Service": the service as the lines name it.
CString ServiceTitle(int service);
// notSelected is the string table's text for it, loaded once by the caller for all six lines.
CString NotSelectedLine(int service, const CString& notSelected);
