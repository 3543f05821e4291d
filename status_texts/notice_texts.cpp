// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_texts/notice_texts.h"

#include <algorithm>
#include <string>

#include "res/resource.h"
#include "status_texts/status_lines.h"
#include "winapi/resource_text.h"

namespace {

// Fills the string table's notice patterns with a host, a service's title or a length of time. The
// summaries and the length of an outage go through this one helper; a caller with a single value
// leaves the second empty.
CString Filled(UINT id, const CString& first, const CString& second = {}) {
    return FormatText(LoadString(id), {first, second});
}

}  // namespace

CString LinkDownSummary(const CString& host) {
    return Filled(IDS_NOTICE_LINK_DOWN, host);
}

CString LinkBackSummary(const CString& host) {
    return Filled(IDS_NOTICE_LINK_BACK, host);
}

CString ServiceFailedSummary(int service, const CString& host) {
    return Filled(IDS_NOTICE_SERVICE_FAILED, ServiceTitle(service), host);
}

CString ServiceBackSummary(int service, const CString& host) {
    return Filled(IDS_NOTICE_SERVICE_BACK, ServiceTitle(service), host);
}

CString DownForBody(std::chrono::seconds downFor) {
    // A negative length counts as 0, so no minus sign can reach the text.
    const long long total = std::max<long long>(downFor.count(), 0);
    const auto n = [](long long value) { return std::to_string(value); };
    CString span;
    if (total < 60) {
        span = Filled(IDS_NOTICE_SECONDS, n(total));
    } else if (total < 3600) {
        span = Filled(IDS_NOTICE_MINUTES_SECONDS, n(total / 60), n(total % 60));
    } else if (total < 86400) {
        // Smaller units are dropped, not rounded: 7325 s gives 7325 / 3600 = 2 hours and 125 / 60
        // = 2 minutes, leaving out 5 seconds.
        span = Filled(IDS_NOTICE_HOURS_MINUTES, n(total / 3600), n(total % 3600 / 60));
    } else {
        span = Filled(IDS_NOTICE_DAYS_HOURS, n(total / 86400), n(total % 86400 / 3600));
    }
    return Filled(IDS_NOTICE_DOWN_FOR, span);
}

CString NoticeStatusLine(int service, int errorCode) {
    // Code 0 means that no socket error explains the failure, so the answer itself is named as the
    // cause.
    if (errorCode != 0) {
        return ErrorLine(service, errorCode);
    }
    return UnexpectedAnswerLine(service);
}
