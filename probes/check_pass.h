// SPDX-License-Identifier: GPL-3.0-or-later
// One pass of probes for a check from the command line: a conversation per service, all at once,
// each on a thread of its own as the workers hold them, with the host given and no window; none
// is waited for beyond the time allowed.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "probes/response_times.h"
#include "services/tag_services.h"
#include "winapi/string_table.h"
#include "winapi/win_types.h"

struct CheckOutcome {
    TagService service;
    std::optional<LPARAM>
        result;  // the WM_PROBE_RESULT's lParam; nothing: still running at the end
    std::optional<ResponseTime> time;
};

// One outcome per service, in the order given (each service once). Windows Sockets must be
// started. A conversation still running when `limit` has passed is ended by force
// (AnyThreadEndedByForce then says so), or runs on to where it can be ended.
std::vector<CheckOutcome> RunCheckPass(const std::vector<TagService>& services, const CString& host,
                                       std::chrono::milliseconds limit);
