// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the notices that tell of the link and of each service going down and coming back.
#pragma once

#include <chrono>

#include "winapi/string_table.h"

CString LinkDownSummary(const CString& host);
CString LinkBackSummary(const CString& host);
// The service by its status line's name ("FTP Service on ... failed").
CString ServiceFailedSummary(int service, const CString& host);
CString ServiceBackSummary(int service, const CString& host);
// "It was down for ...": whole seconds below a minute, then the two largest units.
CString DownForBody(std::chrono::seconds downFor);
// A failed conversation as its status line tells it, or, for an answer that was not what the
// service should give (which the line shows as connected), as such.
CString NoticeStatusLine(int service, int errorCode);
