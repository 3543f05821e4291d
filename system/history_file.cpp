// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/history_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "system/file_descriptor.h"
#include "system/file_replace.h"
#include "system/file_write.h"

namespace {

constexpr MinuteNumber kDayMinutes = 24 * 60;

MinuteNumber FirstKept(MinuteNumber current) {
    return current > kKeptMinutes ? current - kKeptMinutes : 0;
}

// "history.csv" beside itself as "history-damaged-20270101T153400Z.csv", never over a file.
std::string KeepAside(const std::string& path, WallClock::time_point now) {
    const std::time_t seconds = WallClock::to_time_t(now);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    const bool named = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = named ? path.substr(0, dot) : path;
    const std::string extension = stem.size() == path.size() ? "" : path.substr(dot);
    for (int n = 0; n < 100; ++n) {
        // Appended piece by piece: a literal put in front of a temporary string gives GCC 12 a
        // false -Wrestrict.
        std::string aside = stem + "-damaged-" + stamp;
        if (n != 0) {
            aside.append("-").append(std::to_string(n));
        }
        aside += extension;
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            return aside;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

}  // namespace

KeptHistory::KeptHistory(std::string path, std::vector<std::string_view> names)
    : m_path(std::move(path)),
      m_names(std::move(names)),
      m_history(static_cast<int>(m_names.size())) {}

KeptHistory::Trouble KeptHistory::Read(WallClock::time_point now) {
    Trouble trouble;
    m_read = true;
    std::string text;
    {
        const FileDescriptor file(::open(m_path.c_str(), kReadFlags));
        if (!file.valid() || !ReadAll(file.get(), text)) {
            trouble.readError = errno == ENOENT ? 0 : errno;
            return trouble;
        }
    }
    std::optional<ParsedHistory> parsed = ParseHistory(text, m_names);
    if (!parsed) {
        trouble.keptAside = KeepAside(m_path, now);
        if (trouble.keptAside.empty()) {
            // A file that could not be put aside is never written over or added to.
            trouble.readError = errno;
            m_notOurs = errno;
        }
        return trouble;
    }
    const MinuteNumber first = FirstKept(MinuteOf(now));
    bool dropped = parsed->cutShort;
    std::vector<MinuteRow> kept;
    kept.reserve(parsed->rows.size());
    for (const MinuteRow& row : parsed->rows) {
        if (row.minute >= first) {
            kept.push_back(row);
        } else {
            dropped = true;
        }
    }
    m_history.Merge(kept);
    if (!m_history.Rows().empty()) {
        m_oldestInFile = m_history.Rows().front().minute;
    }
    if (dropped) {
        trouble.writeError = Rewrite();
    }
    return trouble;
}

int KeptHistory::Append(const std::vector<MinuteRow>& rows) {
    if (rows.empty() || m_notOurs != 0) {
        return m_notOurs;
    }
    if (!MakeFolders(FolderOf(m_path), 0700)) {
        return errno;
    }
    const FileDescriptor file(
        ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
    struct stat st {};
    if (!file.valid() || ::fstat(file.get(), &st) != 0) {
        return errno;
    }
    std::string text;
    if (st.st_size == 0) {
        GiveToFoldersOwner(file.get(), FolderOf(m_path));
        text.append(kHistoryHeader).append("\n");
    }
    for (const MinuteRow& row : rows) {
        text += HistoryLine(row, m_names);
    }
    // One write, so that a program killed at any moment leaves whole lines but for the last.
    if (!WriteAll(file.get(), text)) {
        return errno;
    }
    if (!m_oldestInFile || rows.front().minute < *m_oldestInFile) {
        m_oldestInFile = rows.front().minute;
    }
    return 0;
}

int KeptHistory::Rewrite() {
    if (m_notOurs != 0) {
        return m_notOurs;
    }
    // The history in memory holds what the file should: its old text is not needed.
    const int error = ReplaceFileWith(m_path, [this] {
        std::string text(kHistoryHeader);
        text += '\n';
        for (const MinuteRow& row : m_history.Rows()) {
            text += HistoryLine(row, m_names);
        }
        return text;
    });
    if (error == 0) {
        m_oldestInFile.reset();
        if (!m_history.Rows().empty()) {
            m_oldestInFile = m_history.Rows().front().minute;
        }
    }
    return error;
}

KeptHistory::Trouble KeptHistory::Start(WallClock::time_point now, bool keep) {
    return keep ? Read(now) : Trouble{};
}

KeptHistory::Trouble KeptHistory::AtPass(WallClock::time_point now,
                                         const std::function<bool()>& keep) {
    const std::vector<MinuteRow> ended = m_history.EndMinutesBefore(now);
    if (ended.empty() || !keep()) {
        return {};
    }
    if (!m_read) {
        // Kept again after a time without: what the file holds joins what this run has seen.
        Trouble trouble = Read(now);
        if (trouble.readError != 0 || trouble.writeError != 0) {
            return trouble;
        }
        return Trouble{.keptAside = trouble.keptAside, .writeError = Rewrite()};
    }
    Trouble trouble;
    trouble.writeError = Append(ended);
    if (trouble.writeError == 0 && m_oldestInFile &&
        *m_oldestInFile + kDayMinutes < FirstKept(MinuteOf(now))) {
        trouble.writeError = Rewrite();
    }
    return trouble;
}

KeptHistory::Trouble KeptHistory::AtExit(bool keep) {
    const std::vector<MinuteRow> ended = m_history.EndAllMinutes();
    if (!keep || !m_read) {
        return {};
    }
    return Trouble{.writeError = Append(ended)};
}
