// The texts of the status window's host line and per-service status lines.
#pragma once

#include "platform/string_table.h"

CString HostLine(const CString& host);
CString ConnectedLine(int service);
CString ErrorLine(int service, int errorCode);
