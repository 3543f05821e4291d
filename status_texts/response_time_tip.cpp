// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_texts/response_time_tip.h"

#include <clocale>
#include <cstdio>

#include "res/resource.h"
#include "winapi/resource_text.h"

CString MillisecondsText(ResponseMicros time) {
    const long long us = time.count();
    char number[32];
    if (us >= 9950) {
        std::snprintf(number, sizeof number, "%lld", (us + 500) / 1000);
    } else {
        // The user's decimal mark, as the numbers around the program's texts have it.
        const long long tenths = (us + 50) / 100;
        std::snprintf(number, sizeof number, "%lld%s%lld", tenths / 10,
                      std::localeconv()->decimal_point, tenths % 10);
    }
    return FormatText(LoadString(IDS_MILLISECONDS), {number});
}

CString ResponseTimeTip(const HourSummary& hour) {
    if (hour.conversations == 0) {
        return {};
    }
    const CString failed = std::to_string(hour.failures);
    const CString all = std::to_string(hour.conversations);
    if (!hour.last || !hour.average) {
        return FormatText(LoadString(IDS_TIP_FAILURES_ONLY), {failed, all});
    }
    return FormatText(LoadString(IDS_TIP_TIMES),
                      {MillisecondsText(*hour.last), MillisecondsText(*hour.average), failed, all});
}
