// SPDX-License-Identifier: GPL-3.0-or-later
// LoadString on the application's string table. The table itself is data the application
// supplies (ApplicationStringTable); an id it does not hold loads as the empty text. A text
// marked RESOURCE_TEXT loads in the user's language (winapi/resource_text.h).
#pragma once

#include <span>
#include <string>

#include "winapi/win_types.h"

using CString = std::string;

struct StringResource {
    UINT id;
    const char* text;
};

// Defined by the application's resources.
std::span<const StringResource> ApplicationStringTable();

CString LoadString(UINT id);

// Copies at most iMaxLength - 1 characters of lpString2 and a terminating zero; returns
// lpString1, or null when iMaxLength is not positive.
char* lstrcpyn(char* lpString1, const char* lpString2, int iMaxLength);
