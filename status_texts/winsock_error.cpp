// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_texts/winsock_error.h"

#include <algorithm>
#include <array>

#include "res/resource.h"

namespace {

struct ErrorString {
    int code;
    UINT stringId;
};

// Ids mostly follow the codes; 10044, 10046 and 10101 were given theirs later.
constexpr std::array kErrorStrings{
    ErrorString{10004, 0xE001},  // WSAEINTR
    ErrorString{10009, 0xE002},  // WSAEBADF
    ErrorString{10013, 0xE003},  // WSAEACCES
    ErrorString{10014, 0xE004},  // WSAEFAULT
    ErrorString{10022, 0xE005},  // WSAEINVAL
    ErrorString{10024, 0xE006},  // WSAEMFILE
    ErrorString{10035, 0xE007},  // WSAEWOULDBLOCK
    ErrorString{10036, 0xE008},  // WSAEINPROGRESS
    ErrorString{10037, 0xE009},  // WSAEALREADY
    ErrorString{10038, 0xE00A},  // WSAENOTSOCK
    ErrorString{10039, 0xE00B},  // WSAEDESTADDRREQ
    ErrorString{10040, 0xE00C},  // WSAEMSGSIZE
    ErrorString{10041, 0xE00D},  // WSAEPROTOTYPE
    ErrorString{10042, 0xE00E},  // WSAENOPROTOOPT
    ErrorString{10043, 0xE00F},  // WSAEPROTONOSUPPORT
    ErrorString{10044, 0xE035},  // WSAESOCKTNOSUPPORT
    ErrorString{10045, 0xE010},  // WSAEOPNOTSUPP
    ErrorString{10046, 0xE036},  // WSAEPFNOSUPPORT
    ErrorString{10047, 0xE011},  // WSAEAFNOSUPPORT
    ErrorString{10048, 0xE012},  // WSAEADDRINUSE
    ErrorString{10049, 0xE013},  // WSAEADDRNOTAVAIL
    ErrorString{10050, 0xE014},  // WSAENETDOWN
    ErrorString{10051, 0xE015},  // WSAENETUNREACH
    ErrorString{10052, 0xE016},  // WSAENETRESET
    ErrorString{10053, 0xE017},  // WSAECONNABORTED
    ErrorString{10054, 0xE018},  // WSAECONNRESET
    ErrorString{10055, 0xE019},  // WSAENOBUFS
    ErrorString{10056, 0xE01A},  // WSAEISCONN
    ErrorString{10057, 0xE01B},  // WSAENOTCONN
    ErrorString{10058, 0xE01C},  // WSAESHUTDOWN
    ErrorString{10059, 0xE01D},  // WSAETOOMANYREFS
    ErrorString{10060, 0xE01E},  // WSAETIMEDOUT
    ErrorString{10061, 0xE01F},  // WSAECONNREFUSED
    ErrorString{10062, 0xE020},  // WSAELOOP
    ErrorString{10063, 0xE021},  // WSAENAMETOOLONG
    ErrorString{10064, 0xE022},  // WSAEHOSTDOWN
    ErrorString{10065, 0xE023},  // WSAEHOSTUNREACH
    ErrorString{10066, 0xE024},  // WSAENOTEMPTY
    ErrorString{10067, 0xE025},  // WSAEPROCLIM
    ErrorString{10068, 0xE026},  // WSAEUSERS
    ErrorString{10069, 0xE027},  // WSAEDQUOT
    ErrorString{10070, 0xE028},  // WSAESTALE
    ErrorString{10071, 0xE029},  // WSAEREMOTE
    ErrorString{10091, 0xE02B},  // WSASYSNOTREADY
    ErrorString{10092, 0xE02C},  // WSAVERNOTSUPPORTED
    ErrorString{10093, 0xE02D},  // WSANOTINITIALISED
    ErrorString{10101, 0xE02A},  // WSAEDISCON
    ErrorString{11001, 0xE02E},  // WSAHOST_NOT_FOUND
    ErrorString{11002, 0xE02F},  // WSATRY_AGAIN
    ErrorString{11003, 0xE030},  // WSANO_RECOVERY
    ErrorString{11004, 0xE031},  // WSANO_DATA
};

}  // namespace

CString CWinsockError::GetErrorText(int errorCode) const {
    CString text;
    auto found = std::ranges::find(kErrorStrings, errorCode, &ErrorString::code);
    if (found != kErrorStrings.end()) {
        text = LoadString(found->stringId);
    }
    if (text.empty()) {
        text = LoadString(IDS_WINSOCK_ERROR_NOT_DEFINED);
    }
    return text;
}
