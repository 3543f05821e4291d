// SPDX-License-Identifier: GPL-3.0-or-later
// The string table.
#include <array>

#include "res/resource.h"
#include "winapi/string_table.h"

namespace {

// Pairs message ids with their texts in one constant array and hands the whole array out as a
// read-only view. The ids are sparse, with 101, 103 and 105 followed by 32774, so a row's place
// does not give its id and a text has to be found by comparing ids. An id has meaning only within
// its own table: 32775 is IDS_NO_TIMERS here and ID_TRAY_HELP among the menu commands. The space
// at the end of "Sending data to " matters, since the host follows it directly, and %1 and %2 mark
// where values go.
constexpr std::array kStrings{
    StringResource{IDS_ABOUTBOX, "&About Tethrin ..."},
    StringResource{IDP_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
    StringResource{IDS_OPTIONS_CAPTION, "Options"},
    StringResource{IDS_NO_HOST, "No host entered. Please enter a valid host."},
    StringResource{IDS_NO_TIMERS, "All timers are used up for the system. Please try again later."},
    StringResource{IDS_DEFAULT_HOST, "localhost"},
    StringResource{IDS_PROBE_PAYLOAD, "012345abcdefghijklmnopqrstuvwxyz"},
    StringResource{IDS_TRAY_STOPPED, "Tethrin - click once to start service"},
    StringResource{IDS_TRAY_RUNNING, "Tethrin - click once to stop service"},
    StringResource{IDS_SERVICE_NOT_SELECTED, "Service not selected"},
    StringResource{IDS_TIP_SENDING, "Sending data to "},
    StringResource{IDS_TIP_RECEIVING, "Receiving data from "},
    StringResource{IDS_TIP_CONNECTED, "Tag service connected to "},
    StringResource{IDS_TIP_NO_SERVICE, "No service available"},
    StringResource{IDS_SETTINGS_NOT_SAVED,
                   "Tethrin could not save the settings to %1: %2. The settings in force are "
                   "unchanged."},
    StringResource{IDS_CHECK_UNEXPECTED_ANSWER, ", but the answer was not the expected one"},
    StringResource{IDS_CHECK_MILLISECONDS, " ms"},
    StringResource{AFX_IDS_APP_TITLE, "Tethrin"},
    // Winsock error texts, spelled as the system has them.
    StringResource{0xE001, "Blocking call cancelled"},
    StringResource{0xE002, "Winsock Error"},
    StringResource{0xE003, "Winsock Error"},
    StringResource{0xE004, "Winsock Error"},
    StringResource{0xE005, "App version not supported by DLL"},
    StringResource{0xE006, "No file descriptors available"},
    StringResource{0xE007, "Socket marked as non-blocking and SO_LINGER set not 0"},
    StringResource{0xE008, "Blocking operation in progress"},
    StringResource{0xE009, "Winsock Error"},
    StringResource{0xE00A, "Descriptor is not a socket"},
    StringResource{0xE00B, "Destination address required"},
    StringResource{0xE00C, "Message size error"},
    StringResource{0xE00D, "Protocol wrong type for this socket"},
    StringResource{0xE00E, "Winsock Error"},
    StringResource{0xE00F, "Specified protocol not supported"},
    StringResource{0xE010, "Operation not supported"},
    StringResource{0xE011, "Address family not supported"},
    StringResource{0xE012, "Address already in use"},
    StringResource{0xE013, "Address not available"},
    StringResource{0xE014, "Network subsystem failed"},
    StringResource{0xE015, "Network unreachable"},
    StringResource{0xE016, "Network reset"},
    StringResource{0xE017, "Connection aborted"},
    StringResource{0xE018, "Connection reset"},
    StringResource{0xE019, "No buffer space available"},
    StringResource{0xE01A, "Winsock Error"},
    StringResource{0xE01B, "Not connected"},
    StringResource{0xE01C, "Winsock Error"},
    StringResource{0xE01D, "Winsock Error"},
    StringResource{0xE01E, "Connection timed out"},
    StringResource{0xE01F, "Connection refused"},
    StringResource{0xE020, "Winsock Error"},
    StringResource{0xE021, "Winsock Error"},
    StringResource{0xE022, "Host down"},
    StringResource{0xE023, "Host unreachable"},
    StringResource{0xE024, "Winsock Error"},
    StringResource{0xE025, "Winsock Error"},
    StringResource{0xE026, "Winsock Error"},
    StringResource{0xE027, "Winsock Error"},
    StringResource{0xE028, "Stale file handle"},
    StringResource{0xE029, "Winsock Error"},
    StringResource{0xE02A, "Winsock Error"},
    StringResource{0xE02B, "Winsock not present or not responding"},
    StringResource{0xE02C, "Version of Winsock not supported"},
    StringResource{0xE02D, "WSA Startup not initialized"},
    StringResource{0xE02E, "Authoritive: Host not found"},
    StringResource{0xE02F, "Non-authoritive: host not found or server failure"},
    StringResource{0xE030, "Non-recoverable: refused or not implemented"},
    StringResource{0xE031, "Valid name, no data record for type"},
    StringResource{IDS_WINSOCK_ERROR_NOT_DEFINED, "Winsock error not defined"},
    StringResource{0xE035, "Winsock Error"},
    StringResource{0xE036, "PF address not supported"},
    StringResource{AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},
    StringResource{AFX_IDP_PARSE_UINT, "Please enter a positive integer."},
};

}  // namespace

// The array has static storage and constant elements, so the view stays valid for the whole run
// and the caller owns nothing. The Winsock rows run without a gap from 0xE001 to 0xE031; numbers
// there with no message of their own carry the plain "Winsock Error", so each number in that
// stretch still has a row. The IDS_PROBE_PAYLOAD text is 32 characters, six digits and 26 letters,
// so an edit to it can change its length as well as its content.
std::span<const StringResource> ApplicationStringTable() {
    // The span takes its length from the array's type, which is deduced from the rows, so adding
    // or removing a row needs no count changed. The deduction also requires that the rows all be
    // of the one type StringResource.
    return kStrings;
}
