// SPDX-License-Identifier: GPL-3.0-or-later
// The six tag services in their fixed order, and everything the program holds of each but how its
// conversation goes (probes/conversation.cpp): a service is one row of kTagServices, and every
// per-service array, message code, profile key and status line follows its order.
#pragma once

#include <array>
#include <bitset>

#include "res/resource.h"
#include "winapi/resource_text.h"

enum TagService : int {
    Echo = 0,
    Discard = 1,
    Ftp = 2,
    Telnet = 3,
    Smtp = 4,
    TimeServer = 5,
};

inline constexpr int kTagServiceCount = 6;
// Some of the services, by their TagService index.
using TagServiceSet = std::bitset<kTagServiceCount>;

// A service's row: its name in texts (in the user's language, in context "Services"), its
// selection key in section "Advanced" and that key's default, the name its port is looked up by
// in the service database (with "tcp"), and its controls on the status window and the Advanced
// page.
struct TagServiceInfo {
    TagService service;
    const char* name;
    const char* profileKey;
    int selectedByDefault;
    const char* portLookupName;
    UINT statusIconId;
    UINT statusLineId;
    UINT checkBoxId;
};

// Indexed by TagService.
inline constexpr auto kTagServices = std::to_array<TagServiceInfo>({
    {Echo, RESOURCE_TEXT("Services", "Echo"), "Echo", 1, "echo", IDC_ECHO_ICON, IDC_ECHO_STATUS,
     IDC_CHK_ECHO},
    {Discard, RESOURCE_TEXT("Services", "Discard"), "Discard", 0, "discard", IDC_DISCARD_ICON,
     IDC_DISCARD_STATUS, IDC_CHK_DISCARD},
    {Ftp, RESOURCE_TEXT("Services", "FTP"), "FTP", 0, "ftp", IDC_FTP_ICON, IDC_FTP_STATUS,
     IDC_CHK_FTP},
    {Telnet, RESOURCE_TEXT("Services", "Telnet"), "Telnet", 0, "telnet", IDC_TELNET_ICON,
     IDC_TELNET_STATUS, IDC_CHK_TELNET},
    {Smtp, RESOURCE_TEXT("Services", "SMTP"), "SMTP", 0, "smtp", IDC_SMTP_ICON, IDC_SMTP_STATUS,
     IDC_CHK_SMTP},
    {TimeServer, RESOURCE_TEXT("Services", "Time Server"), "Time Server", 0, "daytime",
     IDC_TIME_ICON, IDC_TIME_STATUS, IDC_CHK_TIME_SERVER},
});

static_assert(kTagServices.size() == kTagServiceCount);
static_assert([] {
    for (std::size_t i = 0; i < kTagServices.size(); ++i) {
        if (kTagServices[i].service != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}());
