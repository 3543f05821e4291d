// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_texts/response_time_tip.h"

#include "res/resource.h"
#include "system/locale_numbers.h"
#include "winapi/resource_text.h"

// Makes a status line's tooltip from an hour's summary, rounding times to the nearest shown digit.
CString MillisecondsText(ResponseMicros time) {
    const long long us = time.count();
    // The switch is at 9950 so that rounding never shows 10.0: 9949 gives 9999 / 100 = 99 tenths,
    // while 9950 gives 10450 / 1000 = 10.
    const std::string number = us >= 9950 ? DecimalText((us + 500) / 1000, 0, NumberReader::Person)
                                          : DecimalText((us + 50) / 100, 1, NumberReader::Person);
    return FormatText(LoadString(IDS_MILLISECONDS), {number});
}

CString ResponseTimeTip(const HourSummary& hour) {
    if (hour.conversations == 0) {
        return {};
    }
    const CString failed = std::to_string(hour.failures);
    const CString all = std::to_string(hour.conversations);
    // Both times are dereferenced below, so if either is absent only the counts are told.
    if (!hour.last || !hour.average) {
        return FormatText(LoadString(IDS_TIP_FAILURES_ONLY), {failed, all});
    }
    return FormatText(LoadString(IDS_TIP_TIMES),
                      {MillisecondsText(*hour.last), MillisecondsText(*hour.average), failed, all});
}
