// SPDX-License-Identifier: GPL-3.0-or-later
// One of the history's files, the rows of one resolution (system/history_csv.h), or of those the
// rows whose time is in one stretch: read into a history, appended to, rewritten from it, and
// removed whole once its rows are kept elsewhere. Every open follows the link rules of
// system/owned_links.h; a file that is no history is kept aside under a new name; lines it does
// not understand are kept as they are, bad ones moved to a side file when it is next rewritten;
// an append that stops short is cut back to the last whole row.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/file_descriptor.h"
#include "system/history_csv.h"
#include "system/link_history.h"

// "history-hours.csv" for "history-hours-skipped.txt": where the bad lines a rewrite took out go.
std::string HistorySideFile(const std::string& path);

class HistoryPartFile {
public:
    // The file holds the rows of `resolution` that start in [from, to); its bad lines go to
    // `side`, by default HistorySideFile(path).
    HistoryPartFile(std::string path, HistoryResolution resolution, MinuteNumber from = 0,
                    MinuteNumber to = std::numeric_limits<MinuteNumber>::max(),
                    std::string side = {});

    const std::string& path() const { return m_path; }
    HistoryResolution resolution() const { return m_resolution; }
    MinuteNumber to() const { return m_to; }

    // What a read found besides the rows.
    struct Reading {
        std::string keptAside{};  // where a file that was no history went
        int error = 0;            // why it could not be read; 0 for a missing file too
        bool found = false;       // there was a file of this resolution's rows
    };
    // Whether a row's time is held by another file, which counts it instead.
    using HeldElsewhere = std::function<bool(MinuteNumber)>;
    // Reads the rows into `history`, leaving out those whose time starts before `countedBefore`:
    // a coarser file holds them already (a consolidation cut short between two files' writes);
    // and those `elsewhere` says another file holds. A row outside the file's stretch is a bad
    // line. Returns where the next finer file's rows begin to be counted: the end of this file's
    // last period, or `countedBefore` when that is later.
    MinuteNumber Read(LinkHistory& history, ServiceNames names, MinuteNumber countedBefore,
                      WallClock::time_point now, Reading& reading,
                      const HeldElsewhere& elsewhere = {});

    // Brings the file up to the history's rows of its resolution: appends those after its last
    // row when `changedFrom` (the earliest row changed since the last write) is after it, else,
    // or when rows past their span have gathered for a day, replaces it. 0 or the errno.
    int Write(const LinkHistory& history, ServiceNames names, std::optional<MinuteRow> changedFrom,
              WallClock::time_point now, std::string& keptAside);
    // Once no row of the file is kept at its resolution any more: removes it, its bad lines
    // moved to the side file, or, while it holds lines of a later program's, leaves only those.
    // `gone` says whether the file is no more. 0 or the errno.
    int Drop(const LinkHistory& history, ServiceNames names, WallClock::time_point now,
             std::string& keptAside, bool& gone);

private:
    int Append(const LinkHistory& history, ServiceNames names, std::string& keptAside,
               WallClock::time_point now);
    int Rewrite(const LinkHistory& history, ServiceNames names, std::string& keptAside,
                WallClock::time_point now);
    // The file opened for appending, made when missing. One that is no history of this
    // resolution is kept aside, never written, and a new one made; the check is made on the
    // descriptor that is then written, so that nothing can come in between.
    FileDescriptor OpenForAppend(std::string& keptAside, WallClock::time_point now);
    // Whether the file now at the path is one of this resolution's histories (or missing, or
    // empty), before a rewrite; keeps a file that is none aside first. 0 or the errno.
    int CheckOurs(std::string& keptAside, WallClock::time_point now);
    // Adds the bad lines still in the file to its side file. 0 or the errno.
    int MoveSkippedAside();
    // The history's rows of the file's resolution in its stretch.
    std::pair<std::deque<MinuteRow>::const_iterator, std::deque<MinuteRow>::const_iterator> OwnRows(
        const LinkHistory& history) const;
    void NoteRowsWritten(const LinkHistory& history, bool whole);
    void Forget();

    std::string m_path;
    std::string m_side;
    HistoryResolution m_resolution;
    MinuteNumber m_from;
    MinuteNumber m_to;
    // The file holds rows this program knows.
    bool m_holdsRows = false;
    // The last row in the file, by time then service, and its oldest time.
    std::optional<MinuteRow> m_last;
    std::optional<MinuteNumber> m_oldest;
    // The file's header: a later program's may name more columns.
    std::string m_header;
    // Lines of a later program's, with their times, written back as they are.
    std::vector<std::pair<MinuteNumber, std::string>> m_unknown;
    // Bad lines still in the file, for the side file.
    std::vector<std::string> m_skipped;
    // Why a file that is no history could not be put aside; 0 when there is none such.
    int m_notOurs = 0;
};
