// SPDX-License-Identifier: GPL-3.0-or-later
// The tooltip of a status line: the service's last response time, its average and its failures
// over the last hour.
#pragma once

#include "system/link_history.h"
#include "winapi/string_table.h"

// "12 ms" from 10 ms on, "0.4 ms" below (with the decimal mark of the user's numbers).
CString MillisecondsText(ResponseMicros time);

// Empty when the service had no conversation in the hour.
CString ResponseTimeTip(const HourSummary& hour);
