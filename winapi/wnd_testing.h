// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: window timers that cannot be had.
#pragma once

#include "winapi/win_types.h"

// While one of these lives, SetTimer for that id fails (main thread).
class ScopedTimerFailure {
public:
    explicit ScopedTimerFailure(UINT_PTR nIDEvent);
    ~ScopedTimerFailure();
    ScopedTimerFailure(const ScopedTimerFailure&) = delete;
    ScopedTimerFailure& operator=(const ScopedTimerFailure&) = delete;

private:
    UINT_PTR m_nIDEvent;
};
