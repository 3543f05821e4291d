// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: the system version GetVersion answers.
#pragma once

#include "winapi/win_types.h"

// While one of these lives, GetVersion returns the given value (main thread).
class ScopedVersion {
public:
    explicit ScopedVersion(DWORD version);
    ~ScopedVersion();
    ScopedVersion(const ScopedVersion&) = delete;
    ScopedVersion& operator=(const ScopedVersion&) = delete;

private:
    bool m_bHadPrevious;
    DWORD m_dwPrevious;
};
