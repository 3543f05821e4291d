// SPDX-License-Identifier: GPL-3.0-or-later
// The link's history kept across runs in a CSV file (system/history_csv.h): read back at start,
// each ended minute appended to it, and rewritten only to drop rows past kKeptMinutes, which it
// does at start and then at most once a day. A file that is not such a history is kept aside
// under a new name and a new one begun.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "system/history_csv.h"
#include "system/link_history.h"

class KeptHistory {
public:
    KeptHistory(std::string path, std::vector<std::string_view> names);

    LinkHistory& history() { return m_history; }
    const LinkHistory& history() const { return m_history; }
    const std::string& path() const { return m_path; }

    // What the last read or write of the file met, for the caller to tell the user.
    struct Trouble {
        std::string keptAside{};  // where a file that was no history went
        int readError = 0;        // why the file could not be read
        int writeError = 0;       // why rows could not be written
    };

    // Reads the file (when `keep`) into the history. A missing file is an empty history.
    Trouble Start(WallClock::time_point now, bool keep);
    // At a pass: ends the minutes before now's. Only when some ended is `keep` asked, and then,
    // if it is true, they are written (and the file read first if it was not kept until now).
    Trouble AtPass(WallClock::time_point now, const std::function<bool()>& keep);
    // At exit: ends every open minute and writes it when `keep`.
    Trouble AtExit(bool keep);

private:
    Trouble Read(WallClock::time_point now);
    int Append(const std::vector<MinuteRow>& rows);
    int Rewrite();

    std::string m_path;
    std::vector<std::string_view> m_names;
    LinkHistory m_history;
    bool m_read = false;
    // The oldest minute the file holds, to know when it has rows to drop.
    std::optional<MinuteNumber> m_oldestInFile;
    // Why a file that is no history could not be put aside; 0 when there is none such.
    int m_notOurs = 0;
};
