// SPDX-License-Identifier: GPL-3.0-or-later
// The host history offered in the Host box: read in full, matched without regard to case and
// written back in full. A list is held the way the sorted drop-down box holds it: every entry in
// its alphabetical place, without regard to case.
#pragma once

#include <cstddef>
#include <vector>

#include "winapi/string_table.h"

using HostHistory = std::vector<CString>;

// The longest host the program handles; longer entries in a hand-edited file are cut to this.
inline constexpr std::size_t kMaxHostLength = 127;

// "Host" followed by index in decimal.
CString HostHistoryKey(std::size_t index);

// Host0, Host1, ... up to the first empty result; later keys are ignored. Duplicates are kept.
HostHistory ReadHostHistory();

// Puts text at its sorted place, after the entries that compare equal to it.
void InsertSorted(HostHistory& list, const CString& text);

// The index of the entry equal to text as a whole without regard to case, or -1.
int FindHostEntry(const HostHistory& list, const CString& text);

// Adds host unless an entry already matches it, so that entry keeps its stored case.
// True when host was added.
bool AddHostToHistory(HostHistory& list, const CString& host);

// Entry i as Host i in list order; an empty entry is skipped and its number is not reused.
// Keys numbered from the list's length upward are left as they are.
void WriteHostHistory(const HostHistory& list);
