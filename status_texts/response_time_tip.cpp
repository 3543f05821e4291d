// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_texts/response_time_tip.h"

#include <cstdio>

#include "res/resource.h"
#include "system/text_substitute.h"

CString MillisecondsText(ResponseMicros time) {
    const long long us = time.count();
    char number[32];
    if (us >= 9950) {
        std::snprintf(number, sizeof number, "%lld", (us + 500) / 1000);
    } else {
        const long long tenths = (us + 50) / 100;
        std::snprintf(number, sizeof number, "%lld.%lld", tenths / 10, tenths % 10);
    }
    CString text = LoadString(IDS_MILLISECONDS);
    Substitute(text, "%1", number);
    return text;
}

CString ResponseTimeTip(const HourSummary& hour) {
    if (hour.conversations == 0) {
        return {};
    }
    const CString failed = std::to_string(hour.failures);
    const CString all = std::to_string(hour.conversations);
    if (!hour.last || !hour.average) {
        CString text = LoadString(IDS_TIP_FAILURES_ONLY);
        Substitute(text, "%1", failed);
        Substitute(text, "%2", all);
        return text;
    }
    CString text = LoadString(IDS_TIP_TIMES);
    Substitute(text, "%1", MillisecondsText(*hour.last));
    Substitute(text, "%2", MillisecondsText(*hour.average));
    Substitute(text, "%3", failed);
    Substitute(text, "%4", all);
    return text;
}
