// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: a string table with an entry taken out.
#pragma once

#include "winapi/win_types.h"

// While one of these lives, the given id loads as the empty text.
class ScopedStringRemoval {
public:
    explicit ScopedStringRemoval(UINT id);
    ~ScopedStringRemoval();
    ScopedStringRemoval(const ScopedStringRemoval&) = delete;
    ScopedStringRemoval& operator=(const ScopedStringRemoval&) = delete;

private:
    UINT m_id;
};
