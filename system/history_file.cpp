// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/history_file.h"

#include <dirent.h>
#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <set>
#include <system_error>

namespace {

constexpr std::array<HistoryResolution, 3> kCoarseFirst = {
    HistoryResolution::Days, HistoryResolution::Hours, HistoryResolution::Minutes};
// Each minutes' file holds an hour: it goes as soon as the hours take that hour over.
constexpr MinuteNumber kPieceMinutes = 60;
constexpr const char* kPieceStamp = "%Y%m%dT%HZ";
constexpr std::size_t kPieceStampLength = 12;

MinuteNumber PieceOf(MinuteNumber minute) {
    return minute - minute % kPieceMinutes;
}

// "history.csv" for "history-hours.csv".
std::string Beside(const std::string& path, const char* part) {
    const std::size_t dot = path.rfind('.');
    const bool named = dot != std::string::npos && dot > path.rfind('/') + 1;
    return named ? path.substr(0, dot) + part + path.substr(dot) : path + part;
}

std::optional<MinuteRow> EarlierOf(const std::optional<MinuteRow>& a,
                                   const std::optional<MinuteRow>& b) {
    if (!a || !b) {
        return a ? a : b;
    }
    return Earlier(*b, *a) ? b : a;
}

}  // namespace

// What the reader hands over: the files' rows, and which of them a file does not hold yet
// (minutes past their span made into hours as they were read, say).
struct KeptHistory::Read {
    explicit Read(int services) : history(services) {}
    LinkHistory history;
    std::array<std::optional<MinuteRow>, 3> unwritten;
    Trouble trouble;
};

KeptHistory::KeptHistory(std::string path, std::vector<std::string_view> names)
    : m_names(std::move(names)),
      m_history(static_cast<int>(m_names.size())),
      m_path(std::move(path)),
      m_files{HistoryPartFile(Beside(m_path, "-days"), HistoryResolution::Days),
              HistoryPartFile(Beside(m_path, "-hours"), HistoryResolution::Hours)} {}

KeptHistory::~KeptHistory() {
    if (m_reader.joinable()) {
        m_reader.join();
    }
}

void KeptHistory::Start(WallClock::time_point now, bool keep, std::function<void()> read) {
    m_onRead = std::move(read);
    if (!keep || m_state != State::NotRead) {
        return;
    }
    m_state = State::Reading;
    m_read = std::make_unique<Read>(static_cast<int>(m_names.size()));
    // Its own thread, only for as long as the read takes: the workers are the probes', and the
    // program's thread must show the icon without waiting for a disk. Where no thread can be
    // had, the read is done here all the same.
    try {
        m_reader = std::thread([this, now] { ReadFiles(now); });
    } catch (const std::system_error&) {
        ReadFiles(now);
    }
}

std::string KeptHistory::PieceName(MinuteNumber start) const {
    const std::time_t seconds = static_cast<std::time_t>(start) * 60;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char stamp[kPieceStampLength + 1];
    std::strftime(stamp, sizeof stamp, kPieceStamp, &utc);
    return Beside(m_path, (std::string("-minutes-") + stamp).c_str());
}

std::vector<MinuteNumber> KeptHistory::PiecesFound() const {
    std::vector<MinuteNumber> found;
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(FolderOf(m_path).c_str()),
                                                     ::closedir);
    if (!folder) {
        return found;
    }
    // Only names exactly as this program makes them: a piece kept aside is none.
    const std::string any = PieceName(0);
    const std::string prefix = any.substr(any.rfind('/') + 1, any.size() - any.rfind('/') - 1);
    const std::size_t stampAt = prefix.find("-minutes-") + 9;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() || name.substr(0, stampAt) != prefix.substr(0, stampAt) ||
            name.substr(stampAt + kPieceStampLength) !=
                prefix.substr(stampAt + kPieceStampLength)) {
            continue;
        }
        std::tm utc{};
        const std::string stamp(name.substr(stampAt, kPieceStampLength));
        const char* end = ::strptime(stamp.c_str(), kPieceStamp, &utc);
        const std::time_t seconds = ::timegm(&utc);
        if (end == nullptr || *end != '\0' || seconds < 0) {
            continue;
        }
        const auto start = static_cast<MinuteNumber>(seconds / 60);
        if (PieceName(start).ends_with(name)) {
            found.push_back(start);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

void KeptHistory::ReadFiles(WallClock::time_point now) {
    LinkHistory& history = m_read->history;
    history.Consolidate(MinuteOf(now));
    const auto note = [this](const HistoryPartFile::Reading& reading) {
        if (!reading.keptAside.empty()) {
            m_read->trouble.keptAside = reading.keptAside;
        }
        if (reading.error != 0) {
            m_read->trouble.readError = reading.error;
        }
    };
    MinuteNumber countedBefore = 0;
    for (HistoryPartFile& file : m_files) {
        HistoryPartFile::Reading reading;
        countedBefore = file.Read(history, m_names, countedBefore, now, reading);
        // What was read is in the file; what it made coarser is not in the coarser file.
        history.TakeEarliestChange(file.resolution());
        note(reading);
    }
    std::set<MinuteNumber> held;
    for (const MinuteNumber start : PiecesFound()) {
        HistoryPartFile piece(PieceName(start), HistoryResolution::Minutes, start,
                              start + kPieceMinutes, HistorySideFile(m_path));
        HistoryPartFile::Reading reading;
        piece.Read(history, m_names, countedBefore, now, reading);
        note(reading);
        if (reading.found && reading.keptAside.empty()) {
            m_pieces.emplace(start, std::move(piece));
            held.insert(start);
        }
    }
    history.TakeEarliestChange(HistoryResolution::Minutes);
    // The minutes' file of before: its rows are not yet where they now belong, but for those of
    // an hour whose file was written before it could go.
    HistoryPartFile before(m_path, HistoryResolution::Minutes);
    HistoryPartFile::Reading reading;
    before.Read(history, m_names, countedBefore, now, reading,
                [&held](MinuteNumber minute) { return held.contains(PieceOf(minute)); });
    note(reading);
    if (reading.found && reading.keptAside.empty()) {
        m_takenOver.emplace(std::move(before));
    }
    for (const HistoryResolution resolution : kCoarseFirst) {
        m_read->unwritten[static_cast<std::size_t>(resolution)] =
            history.TakeEarliestChange(resolution);
    }
    if (m_onRead) {
        m_onRead();
    }
}

KeptHistory::Trouble KeptHistory::FinishReading() {
    if (m_state != State::Reading) {
        return {};
    }
    if (m_reader.joinable()) {
        m_reader.join();
    }
    m_state = State::Read;
    const std::unique_ptr<Read> read = std::move(m_read);
    std::array<std::optional<MinuteRow>, 3> ours;
    for (const HistoryResolution resolution : kCoarseFirst) {
        ours[static_cast<std::size_t>(resolution)] = m_history.TakeEarliestChange(resolution);
    }
    m_history.Merge(std::move(read->history));
    for (const HistoryResolution resolution : kCoarseFirst) {
        const auto i = static_cast<std::size_t>(resolution);
        m_history.TakeEarliestChange(resolution);
        m_unwritten[i] = EarlierOf(EarlierOf(m_unwritten[i], ours[i]), read->unwritten[i]);
    }
    Trouble trouble = read->trouble;
    // The read's pieces came from its thread's heap; give them back rather than keep them.
    ::malloc_trim(0);
    return trouble;
}

int KeptHistory::WriteMinutes(const std::optional<MinuteRow>& changed, WallClock::time_point now,
                              std::string& keptAside) {
    if (changed) {
        // A file for every hour with minutes from the earliest change on.
        const std::deque<MinuteRow>& rows = m_history.Rows(HistoryResolution::Minutes);
        const auto before = [](const MinuteRow& row, MinuteNumber minute) {
            return row.minute < minute;
        };
        for (auto it = std::lower_bound(rows.begin(), rows.end(), changed->minute, before);
             it != rows.end();) {
            const MinuteNumber start = PieceOf(it->minute);
            m_pieces.try_emplace(start, PieceName(start), HistoryResolution::Minutes, start,
                                 start + kPieceMinutes, HistorySideFile(m_path));
            it = std::lower_bound(it, rows.end(), start + kPieceMinutes, before);
        }
    }
    const MinuteNumber kept = m_history.KeptFrom(HistoryResolution::Minutes);
    for (auto it = m_pieces.begin(); it != m_pieces.end();) {
        std::string aside;
        bool gone = false;
        const int error = it->second.to() <= kept
                              ? it->second.Drop(m_history, m_names, now, aside, gone)
                              : it->second.Write(m_history, m_names, changed, now, aside);
        if (!aside.empty()) {
            keptAside = aside;
        }
        if (error != 0) {
            return error;
        }
        it = gone ? m_pieces.erase(it) : std::next(it);
    }
    return 0;
}

KeptHistory::Trouble KeptHistory::WriteTurn(WallClock::time_point now) {
    Trouble trouble;
    for (std::size_t i = 0; i < kCoarseFirst.size(); ++i) {
        const auto resolution = kCoarseFirst[i];
        const auto r = static_cast<std::size_t>(resolution);
        const std::optional<MinuteRow> changed =
            EarlierOf(m_unwritten[r], m_history.TakeEarliestChange(resolution));
        std::string keptAside;
        const int error = i < m_files.size()
                              ? m_files[i].Write(m_history, m_names, changed, now, keptAside)
                              : WriteMinutes(changed, now, keptAside);
        if (!keptAside.empty()) {
            trouble.keptAside = keptAside;
        }
        if (error != 0) {
            // Coarser first: a finer file gives up no row before the coarser one holds it.
            m_unwritten[r] = changed;
            for (std::size_t j = i + 1; j < kCoarseFirst.size(); ++j) {
                const auto s = static_cast<std::size_t>(kCoarseFirst[j]);
                m_unwritten[s] =
                    EarlierOf(m_unwritten[s], m_history.TakeEarliestChange(kCoarseFirst[j]));
            }
            trouble.writeError = error;
            trouble.wrote = false;
            return trouble;
        }
        m_unwritten[r].reset();
        trouble.wrote = trouble.wrote || changed.has_value();
    }
    // The minutes' file of before goes once every row of it is written to the others. Until it
    // can, its trouble is said, but what is written stays written.
    if (m_takenOver) {
        bool gone = false;
        const int error = m_takenOver->Drop(m_history, m_names, now, trouble.keptAside, gone);
        if (gone) {
            m_takenOver.reset();
        }
        if (error != 0) {
            trouble.writeError = error;
            trouble.wrote = false;
        }
    }
    return trouble;
}

KeptHistory::Trouble KeptHistory::AtPass(WallClock::time_point now,
                                         const std::function<bool()>& keep) {
    const std::vector<MinuteRow> ended = m_history.EndMinutesBefore(now);
    if (ended.empty() || !keep()) {
        return {};
    }
    if (m_state == State::NotRead) {
        // Kept again after a time without: the files are read first, and what they hold joins
        // what this run has seen before anything is written.
        Start(now, true, m_onRead);
        return {};
    }
    return m_state == State::Read ? WriteTurn(now) : Trouble{};
}

KeptHistory::Trouble KeptHistory::AtExit(bool keep) {
    const Trouble read = FinishReading();
    m_history.EndAllMinutes();
    if (!keep || m_state != State::Read) {
        return read;
    }
    Trouble trouble = WriteTurn(WallClock::now());
    if (trouble.keptAside.empty()) {
        trouble.keptAside = read.keptAside;
    }
    trouble.readError = read.readError;
    return trouble;
}
