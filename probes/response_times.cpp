// SPDX-License-Identifier: GPL-3.0-or-later
#include "probes/response_times.h"

#include <array>
#include <deque>
#include <mutex>

namespace {

// Enough for every result a busy main thread may still have queued; a window that never takes
// them (a test's, a check's) does not make the record grow.
constexpr std::size_t kKeptPerService = 16;

struct Record {
    std::mutex lock;
    std::array<std::deque<std::optional<ResponseTime>>, kTagServiceCount> pending;
};

Record& TheRecord() {
    static Record record;
    return record;
}

}  // namespace

void RecordResponseTime(TagService service, std::optional<ResponseTime> time) {
    Record& record = TheRecord();
    const std::lock_guard guard(record.lock);
    auto& pending = record.pending[service];
    if (pending.size() == kKeptPerService) {
        pending.pop_front();
    }
    pending.push_back(time);
}

std::optional<ResponseTime> TakeResponseTime(TagService service) {
    Record& record = TheRecord();
    const std::lock_guard guard(record.lock);
    auto& pending = record.pending[service];
    if (pending.empty()) {
        return std::nullopt;
    }
    const std::optional<ResponseTime> time = pending.front();
    pending.pop_front();
    return time;
}
