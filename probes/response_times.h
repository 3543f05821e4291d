// SPDX-License-Identifier: GPL-3.0-or-later
// How long each conversation took, from the start of its connect to its end, on the monotonic
// clock. A worker records the time just before it posts the conversation's WM_PROBE_RESULT; the
// handler of that result takes it, once per result, so each time stays with its own result even
// when several results of a service wait in the queue. A conversation that failed before its
// connect began has no time.
#pragma once

#include <chrono>
#include <optional>

#include "services/tag_services.h"

using ResponseTime = std::chrono::microseconds;

void RecordResponseTime(TagService service, std::optional<ResponseTime> time);

// The time of the oldest result of `service` not yet taken; nothing when there is none, or the
// conversation had no time. Only the last few untaken times of a service are kept.
std::optional<ResponseTime> TakeResponseTime(TagService service);
