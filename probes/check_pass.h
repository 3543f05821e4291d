// SPDX-License-Identifier: GPL-3.0-or-later
// One pass of probes for a check from the command line: a conversation per service, all at once,
// each on a thread of its own as the workers hold them, with the host given and no window; none
// is waited for beyond the time allowed.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "probes/response_times.h"
#include "services/tag_services.h"
#include "winapi/string_table.h"
#include "winapi/win_thread.h"
#include "winapi/win_types.h"

struct CheckOutcome {
    TagService service;
    // The WM_PROBE_RESULT's lParam; nothing when the conversation was still running at the end.
    std::optional<LPARAM> result;
    std::optional<ResponseTime> time;
};

struct CheckPass {
    std::vector<CheckOutcome> outcomes;  // one per service, in the order given
    // The threads of the conversations still running when the time was up, each asked to end
    // (AnyThreadEndedByForce then says so): one blocked in a network call is ending, one in a
    // lookup runs on to its next network call. For a caller that means to wait for them.
    std::vector<std::unique_ptr<CWinThread>> endedByForce;
};

// Each service once. Windows Sockets must be started.
CheckPass RunCheckPass(const std::vector<TagService>& services, const CString& host,
                       std::chrono::milliseconds limit);
