// The string table.
#include <array>

#include "platform/string_table.h"
#include "res/resource.h"

namespace {

constexpr std::array kStrings{
    StringResource{IDP_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
    StringResource{IDS_NO_TIMERS, "All timers are used up for the system. Please try again later."},
    StringResource{IDS_DEFAULT_HOST, "localhost"},
    StringResource{IDS_PROBE_PAYLOAD, "012345abcdefghijklmnopqrstuvwxyz"},
    StringResource{AFX_IDS_APP_TITLE, "Tethrin"},
};

}  // namespace

std::span<const StringResource> ApplicationStringTable() {
    return kStrings;
}
