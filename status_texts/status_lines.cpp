// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_texts/status_lines.h"

#include "res/resource.h"
#include "services/tag_services.h"
#include "status_texts/winsock_error.h"
#include "winapi/resource_text.h"

namespace {

// Composes the status window's texts from translated patterns and service names. The per-service
// lines differ only in the state they hand to this helper, which alone sets their form. The
// service number indexes kTagServices directly, so it must be that of a row.
CString ServiceLine(int service, const CString& state) {
    return FormatText(TranslateText("StatusLines", "%1 Service: %2"),
                      {TranslateText("Services", kTagServices[service].name), state});
}

}  // namespace

CString HostLine(const CString& host) {
    return FormatText(TranslateText("StatusLines", "Host: %1"), {host});
}

CString ConnectedLine(int service) {
    return ServiceLine(service, TranslateText("StatusLines", "Connected"));
}

CString ErrorLine(int service, int errorCode) {
    // A code without a text of its own still yields a line, as GetErrorText falls back to a
    // general one.
    return ServiceLine(service, CWinsockError().GetErrorText(errorCode));
}

CString UnexpectedAnswerLine(int service) {
    return ServiceLine(service, LoadString(IDS_UNEXPECTED_ANSWER));
}

CString ServiceTitle(int service) {
    return FormatText(TranslateText("StatusLines", "%1 Service"),
                      {TranslateText("Services", kTagServices[service].name)});
}

CString NotSelectedLine(int service, const CString& notSelected) {
    return ServiceLine(service, notSelected);
}
