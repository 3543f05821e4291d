// SPDX-License-Identifier: GPL-3.0-or-later
// The link's history kept across runs in CSV files beside each other (system/history_csv.h,
// system/history_part_file.h): the minutes of the last 48 hours one file per UTC hour
// ("history-minutes-20270103T17Z.csv"), "history-hours.csv" the hours to 90 days,
// "history-days.csv" the days to 2 years. A row leaves the finer file only once the coarser one
// holds it, and a reader counts no row twice however a write was cut short between them. Rows
// ended at a pass are appended; an hour's minutes file is removed whole once the hours hold it,
// so the minutes on disk are never more than those kept; the hours' and days' files are rewritten
// only to take out what their span no longer keeps, once a day at most; a file is rewritten to
// merge a period it holds already (the clock set back). A "history.csv" of minutes from before
// the hours' files is taken over: its rows join the others, and it goes once they are written.
// The files are read at start on a thread of their own, so that nothing waits for them.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "system/history_part_file.h"
#include "system/link_history.h"

class KeptHistory {
public:
    // `path` is the minutes' file of before; the others are beside it.
    KeptHistory(std::string path, std::vector<std::string_view> names);
    // Waits for a read still under way.
    ~KeptHistory();
    KeptHistory(const KeptHistory&) = delete;
    KeptHistory& operator=(const KeptHistory&) = delete;

    LinkHistory& history() { return m_history; }
    const LinkHistory& history() const { return m_history; }
    const std::string& path() const { return m_files[0].path(); }

    // What the last read or write of the files met, for the caller to tell the user.
    struct Trouble {
        std::string keptAside{};  // where a file that was no history went
        int readError = 0;        // why a file could not be read
        int writeError = 0;       // why rows could not be written
        bool wrote = false;       // rows were written
    };

    // When `keep`, begins reading the files on a thread of its own, which calls `read` (on that
    // thread) as it ends; a missing file is an empty history.
    void Start(WallClock::time_point now, bool keep, std::function<void()> read = {});
    // The files' rows join this run's. Called on the program's thread once `read` was (or at
    // any time: it waits for the read); nothing when no read is under way.
    Trouble FinishReading();
    // At a pass: ends the minutes before now's. Only when some ended is `keep` asked, and then,
    // if it is true, they are written, or the files read first if they were not kept until now.
    Trouble AtPass(WallClock::time_point now, const std::function<bool()>& keep);
    // At exit: ends every open minute and writes what is not yet written when `keep`.
    Trouble AtExit(bool keep);

private:
    struct Read;
    // On the reader's thread.
    void ReadFiles(WallClock::time_point now);
    Trouble WriteTurn(WallClock::time_point now);
    // The minutes' hourly files: each with rows from `changed` on brought up to date, made when
    // missing; those past the minutes' span removed. 0 or the errno.
    int WriteMinutes(const std::optional<MinuteRow>& changed, WallClock::time_point now,
                     std::string& keptAside);
    std::string PieceName(MinuteNumber start) const;
    // The first minutes of the hours whose minutes' files are in the folder, oldest first.
    std::vector<MinuteNumber> PiecesFound() const;

    std::vector<std::string_view> m_names;
    LinkHistory m_history;
    std::string m_path;
    // Days, hours: the order of every read and write, then the minutes.
    std::array<HistoryPartFile, 2> m_files;
    // The minutes' files, by their hour's first minute.
    std::map<MinuteNumber, HistoryPartFile> m_pieces;
    // The minutes' file of before, while it is still there.
    std::optional<HistoryPartFile> m_takenOver;
    // The earliest row of each file's resolution not yet written there.
    std::array<std::optional<MinuteRow>, 3> m_unwritten;
    enum class State : std::uint8_t { NotRead, Reading, Read } m_state = State::NotRead;
    std::function<void()> m_onRead;
    std::unique_ptr<Read> m_read;
    std::thread m_reader;
};
