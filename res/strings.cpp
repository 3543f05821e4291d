// SPDX-License-Identifier: GPL-3.0-or-later
// The string table. Its texts are the user's to read, in the user's language; the default host,
// the probes' payload and the program's name are data, never translated.
#include <array>

#include "res/resource.h"
#include "winapi/resource_text.h"
#include "winapi/string_table.h"

namespace {

constexpr std::array kStrings{
    StringResource{IDS_ABOUTBOX, RESOURCE_TEXT("StringTable", "&About Tethrin ...")},
    StringResource{IDP_SOCKETS_INIT_FAILED,
                   RESOURCE_TEXT("StringTable", "Windows sockets initialization failed.")},
    StringResource{IDS_OPTIONS_CAPTION, RESOURCE_TEXT("StringTable", "Options")},
    StringResource{IDS_NO_HOST,
                   RESOURCE_TEXT("StringTable", "No host entered. Please enter a valid host.")},
    StringResource{IDS_NO_TIMERS,
                   RESOURCE_TEXT("StringTable",
                                 "All timers are used up for the system. Please try again later.")},
    StringResource{IDS_DEFAULT_HOST, "localhost"},
    StringResource{IDS_PROBE_PAYLOAD, "012345abcdefghijklmnopqrstuvwxyz"},
    StringResource{IDS_TRAY_STOPPED,
                   RESOURCE_TEXT("StringTable", "Tethrin - click once to start service")},
    StringResource{IDS_TRAY_RUNNING,
                   RESOURCE_TEXT("StringTable", "Tethrin - click once to stop service")},
    StringResource{IDS_SERVICE_NOT_SELECTED, RESOURCE_TEXT("StringTable", "Service not selected")},
    StringResource{IDS_TIP_SENDING, RESOURCE_TEXT("StringTable", "Sending data to ")},
    StringResource{IDS_TIP_RECEIVING, RESOURCE_TEXT("StringTable", "Receiving data from ")},
    StringResource{IDS_TIP_CONNECTED, RESOURCE_TEXT("StringTable", "Tag service connected to ")},
    StringResource{IDS_TIP_NO_SERVICE, RESOURCE_TEXT("StringTable", "No service available")},
    StringResource{
        IDS_SETTINGS_NOT_SAVED,
        RESOURCE_TEXT("StringTable",
                      "Tethrin could not save the settings to %1: %2. The settings in force are "
                      "unchanged.")},
    StringResource{AFX_IDS_APP_TITLE, "Tethrin"},
    // Winsock error texts, spelled as the system has them.
    StringResource{0xE001, RESOURCE_TEXT("StringTable", "Blocking call cancelled")},
    StringResource{0xE002, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE003, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE004, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE005, RESOURCE_TEXT("StringTable", "App version not supported by DLL")},
    StringResource{0xE006, RESOURCE_TEXT("StringTable", "No file descriptors available")},
    StringResource{0xE007, RESOURCE_TEXT("StringTable",
                                         "Socket marked as non-blocking and SO_LINGER set not 0")},
    StringResource{0xE008, RESOURCE_TEXT("StringTable", "Blocking operation in progress")},
    StringResource{0xE009, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE00A, RESOURCE_TEXT("StringTable", "Descriptor is not a socket")},
    StringResource{0xE00B, RESOURCE_TEXT("StringTable", "Destination address required")},
    StringResource{0xE00C, RESOURCE_TEXT("StringTable", "Message size error")},
    StringResource{0xE00D, RESOURCE_TEXT("StringTable", "Protocol wrong type for this socket")},
    StringResource{0xE00E, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE00F, RESOURCE_TEXT("StringTable", "Specified protocol not supported")},
    StringResource{0xE010, RESOURCE_TEXT("StringTable", "Operation not supported")},
    StringResource{0xE011, RESOURCE_TEXT("StringTable", "Address family not supported")},
    StringResource{0xE012, RESOURCE_TEXT("StringTable", "Address already in use")},
    StringResource{0xE013, RESOURCE_TEXT("StringTable", "Address not available")},
    StringResource{0xE014, RESOURCE_TEXT("StringTable", "Network subsystem failed")},
    StringResource{0xE015, RESOURCE_TEXT("StringTable", "Network unreachable")},
    StringResource{0xE016, RESOURCE_TEXT("StringTable", "Network reset")},
    StringResource{0xE017, RESOURCE_TEXT("StringTable", "Connection aborted")},
    StringResource{0xE018, RESOURCE_TEXT("StringTable", "Connection reset")},
    StringResource{0xE019, RESOURCE_TEXT("StringTable", "No buffer space available")},
    StringResource{0xE01A, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE01B, RESOURCE_TEXT("StringTable", "Not connected")},
    StringResource{0xE01C, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE01D, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE01E, RESOURCE_TEXT("StringTable", "Connection timed out")},
    StringResource{0xE01F, RESOURCE_TEXT("StringTable", "Connection refused")},
    StringResource{0xE020, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE021, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE022, RESOURCE_TEXT("StringTable", "Host down")},
    StringResource{0xE023, RESOURCE_TEXT("StringTable", "Host unreachable")},
    StringResource{0xE024, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE025, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE026, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE027, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE028, RESOURCE_TEXT("StringTable", "Stale file handle")},
    StringResource{0xE029, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE02A, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE02B, RESOURCE_TEXT("StringTable", "Winsock not present or not responding")},
    StringResource{0xE02C, RESOURCE_TEXT("StringTable", "Version of Winsock not supported")},
    StringResource{0xE02D, RESOURCE_TEXT("StringTable", "WSA Startup not initialized")},
    StringResource{0xE02E, RESOURCE_TEXT("StringTable", "Authoritive: Host not found")},
    StringResource{
        0xE02F, RESOURCE_TEXT("StringTable", "Non-authoritive: host not found or server failure")},
    StringResource{0xE030,
                   RESOURCE_TEXT("StringTable", "Non-recoverable: refused or not implemented")},
    StringResource{0xE031, RESOURCE_TEXT("StringTable", "Valid name, no data record for type")},
    StringResource{IDS_WINSOCK_ERROR_NOT_DEFINED,
                   RESOURCE_TEXT("StringTable", "Winsock error not defined")},
    StringResource{0xE035, RESOURCE_TEXT("StringTable", "Winsock Error")},
    StringResource{0xE036, RESOURCE_TEXT("StringTable", "PF address not supported")},
    StringResource{AFX_IDP_PARSE_INT_RANGE,
                   RESOURCE_TEXT("StringTable", "Please enter an integer between %1 and %2.")},
    StringResource{AFX_IDP_PARSE_UINT,
                   RESOURCE_TEXT("StringTable", "Please enter a positive integer.")},
};

}  // namespace

std::span<const StringResource> ApplicationStringTable() {
    return kStrings;
}
