/*
 * Builds the status window's lines by joining a fixed prefix, picked by the service's index, to
 * the text of the result.
 */
#include "status/status_lines.h"

#include "services/tag_services.h"
#include "status/winsock_error.h"

namespace {

// Read without a range check: the order must match the service numbers.
constexpr const char* kLinePrefix[kTagServiceCount] = {
    "Echo Service: ",   "Discard Service: ", "FTP Service: ",
    "Telnet Service: ", "SMTP Service: ",    "Time Server Service: ",
};

}  // namespace

CString HostLine(const CString& host) {
    return "Host: " + host;
}

CString ConnectedLine(int service) {
    // Two plain C strings cannot be added, hence the CString.
    return CString(kLinePrefix[service]) + "Connected";
}

CString ErrorLine(int service, int errorCode) {
    return kLinePrefix[service] + CWinsockError().GetErrorText(errorCode);
}

CString NotSelectedLine(int service, const CString& notSelected) {
    return kLinePrefix[service] + notSelected;
}
