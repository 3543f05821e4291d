// SPDX-License-Identifier: GPL-3.0-or-later
// What the running copy tells of itself to scripts and launchers: whether the service runs, the
// host, and each selected service's last result. It goes to the session bus as properties and,
// as lines of text, over the single-instance socket to tethrin --status, which reports it as
// --check reports a pass.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/check_command.h"
#include "probes/response_times.h"
#include "services/tag_services.h"
#include "winapi/win_types.h"

struct ServiceState {
    TagService service;
    std::optional<LPARAM> result;  // the last WM_PROBE_RESULT's lParam; nothing before the first
    std::optional<ResponseTime> time;
    std::string statusLine;  // the status window's line; not sent over the socket
    friend bool operator==(const ServiceState&, const ServiceState&) = default;
};

struct CopyState {
    bool running = false;
    std::string host;
    std::vector<ServiceState> services;  // the selected ones, in service order
    friend bool operator==(const CopyState&, const CopyState&) = default;
};

// What a result says, in one word a script can test: "none" (no result yet), "connected",
// "unexpected" (the service answered, not as it should), "failed" (an error, or no answer).
const char* OutcomeWord(const ServiceState& state);

// The lines sent over the socket, and read back; nothing when the text is not such lines.
std::string EncodeCopyState(const CopyState& state);
std::optional<CopyState> DecodeCopyState(std::string_view text);

// --check's report of the services that have a result, and a last line saying whether the
// service runs; UNKNOWN while none has one.
CheckReport ReportCopyState(const CopyState& state);
