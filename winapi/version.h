// SPDX-License-Identifier: GPL-3.0-or-later
// GetVersion answers as a system other than Windows: the running kernel's version in the
// Windows layout (major in the low byte, minor in the next, build in the high word) with bit 31
// clear, the mark of a system outside the Windows 95 family.
#pragma once

#include "winapi/win_types.h"

DWORD GetVersion();
