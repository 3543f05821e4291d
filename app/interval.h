// SPDX-License-Identifier: GPL-3.0-or-later
// The period of the interval timer.
#pragma once

#include "winapi/win_types.h"

// Seconds to milliseconds without wrapping around: a period too long for 32 bits is held at the
// longest one, and the timer in turn holds it at the longest it takes.
UINT IntervalMs(UINT seconds);
