// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/host_history.h"

#include <algorithm>
#include <string>

#include "settings/profile_keys.h"
#include "system/profile_text.h"
#include "winapi/win_app.h"

// Moves the host list between the numbered profile keys and a sorted vector. Reading and adding
// both go through InsertSorted, which keeps the order that its own binary search depends on.
// Writing numbers the entries by their place in the list, so a host added in the middle shifts the
// keys of those after it.
CString HostHistoryKey(std::size_t index) {
    return kKeyHostPrefix + std::to_string(index);
}

HostHistory ReadHostHistory() {
    HostHistory list;
    for (std::size_t i = 0;; ++i) {
        CString entry = AfxGetApp()->GetProfileString(kSectionHosts, HostHistoryKey(i).c_str(), "");
        if (entry.empty()) {
            return list;
        }
        // Cut before sorting, so that the entry's place suits the text actually kept.
        if (entry.size() > kMaxHostLength) {
            entry.resize(kMaxHostLength);
        }
        InsertSorted(list, entry);
    }
}

void InsertSorted(HostHistory& list, const CString& text) {
    // With alpha, Beta and gamma in the list, "beta" goes in at index 2, after Beta.
    list.insert(std::upper_bound(list.begin(), list.end(), text, CaseInsensitiveLess{}), text);
}

int FindHostEntry(const HostHistory& list, const CString& text) {
    const CaseInsensitiveEqual equal;
    const auto match = std::find_if(list.begin(), list.end(),
                                    [&](const CString& entry) { return equal(entry, text); });
    return match == list.end() ? -1 : static_cast<int>(match - list.begin());
}

bool AddHostToHistory(HostHistory& list, const CString& host) {
    if (FindHostEntry(list, host) >= 0) {
        return false;
    }
    InsertSorted(list, host);
    return true;
}

void WriteHostHistory(const HostHistory& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].empty()) {
            AfxGetApp()->WriteProfileString(kSectionHosts, HostHistoryKey(i).c_str(),
                                            list[i].c_str());
        }
    }
}
