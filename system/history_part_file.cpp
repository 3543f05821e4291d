// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/history_part_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>

#include "system/file_descriptor.h"
#include "system/file_replace.h"
#include "system/file_write.h"
#include "system/owned_links.h"

namespace {

constexpr MinuteNumber kDayMinutes = 24 * 60;
// Longer lines are none of ours: a bad line is kept up to this length.
constexpr std::size_t kLongestLine = 64 * 1024;
constexpr std::size_t kChunk = 64 * 1024;

// "history.csv" beside itself as "history-damaged-20270101T153400Z.csv", never over a file.
// A link in its place is put aside itself, never what it points to.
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

// The first line of an open file, up to a header's length and a little more.
std::string FirstLine(int fd) {
    std::string line(512, '\0');
    const ssize_t n = ::pread(fd, line.data(), line.size(), 0);
    line.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return line.substr(0, line.find('\n'));
}

// Where the file's last whole line ends: its size when it ends in a line break.
off_t EndOfWholeLines(int fd, off_t size) {
    char buffer[4096];
    for (off_t end = size; end > 0;) {
        const off_t from = std::max<off_t>(0, end - static_cast<off_t>(sizeof buffer));
        const ssize_t n = ::pread(fd, buffer, static_cast<std::size_t>(end - from), from);
        if (n <= 0) {
            return size;
        }
        for (ssize_t i = n; i > 0; --i) {
            if (buffer[i - 1] == '\n') {
                return from + i;
            }
        }
        end = from;
    }
    return 0;
}

// The rows of a resolution with the lines kept as they are, by time; a whole file's text.
template <typename Rows>
std::string Text(const std::string& header, const Rows& rows,
                 const std::vector<std::pair<MinuteNumber, std::string>>& unknown,
                 ServiceNames names) {
    std::string text = header;
    text += '\n';
    auto kept = unknown.begin();
    for (auto it = rows.first; it != rows.second; ++it) {
        const MinuteRow& row = *it;
        for (; kept != unknown.end() && kept->first < row.minute; ++kept) {
            text.append(kept->second).append("\n");
        }
        text += HistoryLine(row, names);
    }
    for (; kept != unknown.end(); ++kept) {
        text.append(kept->second).append("\n");
    }
    return text;
}

MinuteRow LaterOf(const std::optional<MinuteRow>& a, const MinuteRow& b) {
    return a && !Earlier(*a, b) ? *a : b;
}

}  // namespace

// "history-hours.csv" for "history-hours-skipped.txt": the bad lines a rewrite took out.
std::string HistorySideFile(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return (dot == std::string::npos || dot < path.rfind('/') + 1 ? path : path.substr(0, dot)) +
           "-skipped.txt";
}

HistoryPartFile::HistoryPartFile(std::string path, HistoryResolution resolution, MinuteNumber from,
                                 MinuteNumber to, std::string side)
    : m_path(std::move(path)),
      m_side(side.empty() ? HistorySideFile(m_path) : std::move(side)),
      m_resolution(resolution),
      m_from(from),
      m_to(to),
      m_header(HistoryHeader(resolution)) {}

std::pair<std::deque<MinuteRow>::const_iterator, std::deque<MinuteRow>::const_iterator>
HistoryPartFile::OwnRows(const LinkHistory& history) const {
    const std::deque<MinuteRow>& rows = history.Rows(m_resolution);
    const auto before = [](const MinuteRow& row, MinuteNumber minute) {
        return row.minute < minute;
    };
    const auto first = std::lower_bound(rows.begin(), rows.end(), m_from, before);
    return {first, std::lower_bound(first, rows.end(), m_to, before)};
}

void HistoryPartFile::Forget() {
    m_holdsRows = false;
    m_last.reset();
    m_oldest.reset();
    m_header = HistoryHeader(m_resolution);
    m_unknown.clear();
    m_skipped.clear();
}

MinuteNumber HistoryPartFile::Read(LinkHistory& history, ServiceNames names,
                                   MinuteNumber countedBefore, WallClock::time_point now,
                                   Reading& reading, const HeldElsewhere& elsewhere) {
    Forget();
    m_notOurs = 0;
    MinuteNumber countedUntil = countedBefore;
    const MinuteNumber length = PeriodMinutes(m_resolution);
    bool ours = true;
    {
        const FileDescriptor file = OpenFollowingOwnLinks(m_path, O_RDONLY | O_NONBLOCK);
        if (!file.valid()) {
            reading.error = errno == ENOENT ? 0 : errno;
            return countedUntil;
        }
        reading.found = true;
        std::vector<MinuteRow> batch;
        const auto line = [&](std::string_view text, bool first) {
            if (first) {
                ours = IsHistoryHeader(text, m_resolution);
                if (ours) {
                    m_header = text.substr(0, text.size() - (text.ends_with('\r') ? 1 : 0));
                }
                return;
            }
            HistoryLineReading read = ReadHistoryLine(text, names, m_resolution);
            const MinuteNumber minute = read.row.minute;
            if (read.kind != HistoryLineReading::Kind::Bad && (minute < m_from || minute >= m_to)) {
                // In the wrong file: its rows are written elsewhere.
                read.kind = HistoryLineReading::Kind::Bad;
            }
            switch (read.kind) {
                case HistoryLineReading::Kind::Row:
                    m_holdsRows = true;
                    m_oldest = std::min(m_oldest.value_or(minute), minute);
                    m_last = LaterOf(m_last, read.row);
                    countedUntil = std::max(countedUntil, minute + length);
                    if (minute >= countedBefore && !(elsewhere && elsewhere(minute))) {
                        batch.push_back(read.row);
                    }
                    break;
                case HistoryLineReading::Kind::Unknown:
                    m_oldest = std::min(m_oldest.value_or(minute), minute);
                    m_last = LaterOf(m_last, MinuteRow{.minute = minute, .service = 0xff});
                    if (text.ends_with('\r')) {
                        text.remove_suffix(1);
                    }
                    m_unknown.emplace_back(minute, text);
                    break;
                case HistoryLineReading::Kind::Bad:
                    m_skipped.emplace_back(text.substr(0, kLongestLine));
                    break;
            }
            if (batch.size() >= 4096) {
                history.Merge(m_resolution, batch);
                batch.clear();
            }
        };
        // Read in pieces, so that a large file never stands whole in memory.
        std::string pending;
        bool first = true;
        bool skippingLongLine = false;
        // On the heap, not the reader's stack: a thread's stack stays mapped once it ends.
        const std::unique_ptr<char[]> buffer(new char[kChunk]);
        while (ours) {
            const ssize_t n = ::read(file.get(), buffer.get(), kChunk);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                reading.error = errno;
                break;
            }
            if (n == 0) {
                // What is left without a line break was cut short, and the next append cuts it;
                // but a first line must be a header all the same.
                ours =
                    ours && (!first || pending.empty() || IsHistoryHeader(pending, m_resolution));
                break;
            }
            pending.append(buffer.get(), static_cast<std::size_t>(n));
            std::size_t begin = 0;
            for (std::size_t end; ours && (end = pending.find('\n', begin)) != std::string::npos;
                 begin = end + 1) {
                if (!std::exchange(skippingLongLine, false)) {
                    line(std::string_view(pending).substr(begin, end - begin), first);
                    first = false;
                }
            }
            pending.erase(0, begin);
            if (pending.size() > kLongestLine) {
                ours = ours && !first;
                if (ours && !skippingLongLine) {
                    m_skipped.emplace_back(pending.substr(0, kLongestLine));
                }
                skippingLongLine = true;
                pending.clear();
            }
        }
        history.Merge(m_resolution, batch);
    }
    std::stable_sort(m_unknown.begin(), m_unknown.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!ours) {
        reading.keptAside = KeepAside(m_path, now);
        if (reading.keptAside.empty()) {
            // A file that could not be put aside is never written over or added to.
            reading.error = errno;
            m_notOurs = errno;
        }
        Forget();
        return countedBefore;
    }
    return countedUntil;
}

int HistoryPartFile::Write(const LinkHistory& history, ServiceNames names,
                           std::optional<MinuteRow> changedFrom, WallClock::time_point now,
                           std::string& keptAside) {
    if (m_notOurs != 0) {
        return m_notOurs;
    }
    const bool trimDue = m_oldest && *m_oldest + kDayMinutes < history.KeptFrom(m_resolution);
    if ((!changedFrom || changedFrom->minute >= m_to) && !trimDue) {
        return 0;
    }
    if (trimDue || (m_last && !Earlier(*m_last, *changedFrom))) {
        return Rewrite(history, names, keptAside, now);
    }
    return Append(history, names, keptAside, now);
}

int HistoryPartFile::Append(const LinkHistory& history, ServiceNames names, std::string& keptAside,
                            WallClock::time_point now) {
    const auto rows = OwnRows(history);
    if (!MakeFolders(FolderOf(m_path), 0700)) {
        return errno;
    }
    const FileDescriptor file = OpenForAppend(keptAside, now);
    struct stat st {};
    if (!file.valid() || ::fstat(file.get(), &st) != 0) {
        return errno;
    }
    // A write cut short, by this run or an earlier one, leaves part of a row: it goes first.
    const off_t whole = EndOfWholeLines(file.get(), st.st_size);
    if (whole != st.st_size && ::ftruncate(file.get(), whole) != 0) {
        return errno;
    }
    std::string text;
    const bool fresh = whole == 0;
    if (fresh) {
        GiveToFoldersOwner(file.get(), FolderOf(m_path));
        // Made again (removed while the program ran): all that it should hold.
        text = Text(m_header, rows, m_unknown, names);
    } else {
        for (auto it = m_last ? std::upper_bound(rows.first, rows.second, *m_last, Earlier)
                              : rows.first;
             it != rows.second; ++it) {
            text += HistoryLine(*it, names);
        }
    }
    // One write, so that a program killed at any moment leaves whole lines but for the last; a
    // write that stops short (a full disk) is taken back at once.
    if (!WriteAll(file.get(), text)) {
        const int error = errno;
        [[maybe_unused]] const int cut = ::ftruncate(file.get(), whole);
        return error;
    }
    NoteRowsWritten(history, fresh);
    return 0;
}

FileDescriptor HistoryPartFile::OpenForAppend(std::string& keptAside, WallClock::time_point now) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        FileDescriptor file = OpenFollowingOwnLinks(m_path, O_RDWR | O_CREAT | O_APPEND, 0600);
        struct stat st {};
        if (!file.valid() || ::fstat(file.get(), &st) != 0) {
            return FileDescriptor(-1);
        }
        if (st.st_size == 0 || IsHistoryHeader(FirstLine(file.get()), m_resolution)) {
            return file;
        }
        // Put in its place since it was read (a link to another file, say): kept, never
        // written, and a new one made.
        keptAside = KeepAside(m_path, now);
        if (keptAside.empty()) {
            return FileDescriptor(-1);
        }
        Forget();
    }
    errno = EEXIST;
    return FileDescriptor(-1);
}

int HistoryPartFile::Rewrite(const LinkHistory& history, ServiceNames names, std::string& keptAside,
                             WallClock::time_point now) {
    if (!MakeFolders(FolderOf(m_path), 0700)) {
        return errno;
    }
    if (const int error = CheckOurs(keptAside, now); error != 0) {
        return error;
    }
    if (const int error = MoveSkippedAside(); error != 0) {
        return error;
    }
    // Lines of a later program's go when even days of their time are no longer kept.
    const MinuteNumber end = history.KeptFrom(HistoryResolution::Days);
    std::erase_if(m_unknown, [end](const auto& line) { return line.first < end; });
    const int error =
        ReplaceFileWith(m_path, [&] { return Text(m_header, OwnRows(history), m_unknown, names); });
    if (error == 0) {
        NoteRowsWritten(history, true);
    }
    return error;
}

int HistoryPartFile::MoveSkippedAside() {
    if (m_skipped.empty()) {
        return 0;
    }
    const std::string& side = m_side;
    const FileDescriptor file = OpenFollowingOwnLinks(side, O_WRONLY | O_CREAT | O_APPEND, 0600);
    struct stat st {};
    if (!file.valid() || ::fstat(file.get(), &st) != 0) {
        return errno;
    }
    if (st.st_size == 0) {
        GiveToFoldersOwner(file.get(), FolderOf(side));
    }
    std::string text;
    for (const std::string& line : m_skipped) {
        text.append(line).append("\n");
    }
    if (!WriteAll(file.get(), text)) {
        const int error = errno;
        [[maybe_unused]] const int cut = ::ftruncate(file.get(), st.st_size);
        return error;
    }
    m_skipped.clear();
    return 0;
}

int HistoryPartFile::Drop(const LinkHistory& history, ServiceNames names, WallClock::time_point now,
                          std::string& keptAside, bool& gone) {
    gone = false;
    if (m_notOurs != 0) {
        return m_notOurs;
    }
    // Its rows are kept elsewhere now: it is never to hold any again.
    m_to = m_from;
    const std::size_t unknown = m_unknown.size();
    const MinuteNumber end = history.KeptFrom(HistoryResolution::Days);
    std::erase_if(m_unknown, [end](const auto& line) { return line.first < end; });
    if (!m_unknown.empty()) {
        // Rewritten only when that takes something out.
        return m_holdsRows || m_unknown.size() != unknown || !m_skipped.empty()
                   ? Rewrite(history, names, keptAside, now)
                   : 0;
    }
    if (const int error = CheckOurs(keptAside, now); error != 0) {
        return error;
    }
    if (const int error = MoveSkippedAside(); error != 0) {
        return error;
    }
    // Removing the name never follows a link: a link in its place goes, not what it points to.
    if (::unlink(m_path.c_str()) != 0 && errno != ENOENT) {
        return errno;
    }
    Forget();
    gone = true;
    return 0;
}

int HistoryPartFile::CheckOurs(std::string& keptAside, WallClock::time_point now) {
    const FileDescriptor file = OpenFollowingOwnLinks(m_path, O_RDONLY | O_NONBLOCK);
    if (!file.valid()) {
        return errno == ENOENT ? 0 : errno;
    }
    const std::string line = FirstLine(file.get());
    if (line.empty() || IsHistoryHeader(line, m_resolution)) {
        return 0;
    }
    // Put in its place since it was read (a link to another file, say): kept, never written.
    keptAside = KeepAside(m_path, now);
    if (keptAside.empty()) {
        return errno;
    }
    Forget();
    return 0;
}

void HistoryPartFile::NoteRowsWritten(const LinkHistory& history, bool whole) {
    const auto [first, end] = OwnRows(history);
    if (whole) {
        m_holdsRows = false;
        m_last.reset();
        m_oldest.reset();
        if (!m_unknown.empty()) {
            m_oldest = m_unknown.front().first;
            m_last = MinuteRow{.minute = m_unknown.back().first, .service = 0xff};
        }
    }
    if (first == end) {
        return;
    }
    m_holdsRows = true;
    if (whole || !m_oldest) {
        m_oldest = std::min(m_oldest.value_or(first->minute), first->minute);
    }
    m_last = LaterOf(m_last, *std::prev(end));
}
