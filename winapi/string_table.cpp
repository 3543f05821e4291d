// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/string_table.h"
#include "winapi/string_table_testing.h"

#include "winapi/resource_text.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Looks a text up by id in the application's table and translates it, after checking a
// lock-guarded list of ids that are to load as if they were absent.
std::mutex removedLock;
std::vector<UINT> removed;  // ids a test has taken out; almost always empty

bool IsRemoved(UINT id) {
    std::lock_guard guard(removedLock);
    return std::find(removed.begin(), removed.end(), id) != removed.end();
}

}  // namespace

CString LoadString(UINT id) {
    if (IsRemoved(id)) {
        return {};
    }
    for (const StringResource& entry : ApplicationStringTable()) {
        if (entry.id == id) {
            return TranslateText(kStringTableContext, entry.text);
        }
    }
    return {};
}

ScopedStringRemoval::ScopedStringRemoval(UINT id) : m_id(id) {
    std::lock_guard guard(removedLock);
    removed.push_back(id);
}

ScopedStringRemoval::~ScopedStringRemoval() {
    std::lock_guard guard(removedLock);
    // Erases a single occurrence, so an id taken out by two overlapping objects stays out until
    // both are gone.
    removed.erase(std::find(removed.begin(), removed.end(), m_id));
}

char* lstrcpyn(char* lpString1, const char* lpString2, int iMaxLength) {
    if (iMaxLength <= 0) {
        return nullptr;
    }
    int i = 0;
    // Stops one short of the limit to leave room for the zero: with iMaxLength 4, "hello" becomes
    // "hel".
    for (; i < iMaxLength - 1 && lpString2[i] != '\0'; ++i) {
        lpString1[i] = lpString2[i];
    }
    lpString1[i] = '\0';
    return lpString1;
}
