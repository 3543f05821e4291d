// SPDX-License-Identifier: GPL-3.0-or-later
// tethrin --check: one pass of probes from the command line, with no window, no single-instance
// lock and nothing written, reported as monitoring plugins report (a first line with the status
// word and the response times as performance data, then a line per service) and ended with
// their status.
#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "probes/check_pass.h"
#include "services/tag_services.h"

inline constexpr int kCheckOk = 0;        // every conversation completed
inline constexpr int kCheckWarning = 1;   // some did not
inline constexpr int kCheckCritical = 2;  // none did
inline constexpr int kCheckUnknown = 3;   // no check: a wrong command line, no service selected

inline constexpr std::chrono::milliseconds kCheckTimeoutDefault{10'000};

struct CheckOptions {
    std::optional<std::string> host;        // nothing: the stored host
    std::optional<TagServiceSet> services;  // nothing: the selected ones
    std::chrono::milliseconds timeout = kCheckTimeoutDefault;
};

struct CheckReport {
    int status;
    std::string text;  // every line, each ending in a line break
};

// The report of a pass with `host`, from the outcomes in service order.
CheckReport ReportCheck(const std::string& host, const std::vector<CheckOutcome>& outcomes);

// Runs the pass and writes its report to `out`, or a status line alone when there is nothing to
// check; returns the status. `err` is for what goes wrong before the pass.
int RunCheck(const CheckOptions& options, std::FILE* out, std::FILE* err);
