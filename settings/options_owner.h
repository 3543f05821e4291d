// SPDX-License-Identifier: GPL-3.0-or-later
// What the Options sheet asks of the window it runs for, so that settings/ needs nothing of app/.
#pragma once

#include "winapi/win_types.h"

class COptionsOwner {
public:
    // Decides the Automatic mode's default.
    virtual BOOL IsWindows95() const = 0;

protected:
    // Never deleted through this interface.
    ~COptionsOwner() = default;
};
