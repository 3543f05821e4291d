// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_texts/status_lines.h"

#include "services/tag_services.h"
#include "status_texts/winsock_error.h"

namespace {

// Builds the shared start of the service lines: a name of "FTP" gives "FTP Service: ". The index
// goes unchecked, so service must be a valid position in kTagServices.
CString LinePrefix(int service) {
    return CString(kTagServices[service].name) + " Service: ";
}

}  // namespace

CString HostLine(const CString& host) {
    return "Host: " + host;
}

CString ConnectedLine(int service) {
    return LinePrefix(service) + "Connected";
}

CString ErrorLine(int service, int errorCode) {
    return LinePrefix(service) + CWinsockError().GetErrorText(errorCode);
}

CString NotSelectedLine(int service, const CString& notSelected) {
    return LinePrefix(service) + notSelected;
}
