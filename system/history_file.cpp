// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/history_file.h"

#include <malloc.h>

#include <system_error>

namespace {

constexpr std::array<HistoryResolution, 3> kCoarseFirst = {
    HistoryResolution::Days, HistoryResolution::Hours, HistoryResolution::Minutes};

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
      m_files{HistoryPartFile(Beside(path, "-days"), HistoryResolution::Days),
              HistoryPartFile(Beside(path, "-hours"), HistoryResolution::Hours),
              HistoryPartFile(path, HistoryResolution::Minutes)} {}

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

void KeptHistory::ReadFiles(WallClock::time_point now) {
    LinkHistory& history = m_read->history;
    history.Consolidate(MinuteOf(now));
    MinuteNumber countedBefore = 0;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        HistoryPartFile::Reading reading;
        countedBefore = m_files[i].Read(history, m_names, countedBefore, now, reading);
        // What was read is in the file; what it made coarser is not in the coarser file.
        history.TakeEarliestChange(m_files[i].resolution());
        if (!reading.keptAside.empty()) {
            m_read->trouble.keptAside = reading.keptAside;
        }
        if (reading.error != 0) {
            m_read->trouble.readError = reading.error;
        }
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

KeptHistory::Trouble KeptHistory::WriteTurn(WallClock::time_point now) {
    Trouble trouble;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        const auto resolution = m_files[i].resolution();
        const auto r = static_cast<std::size_t>(resolution);
        const std::optional<MinuteRow> changed =
            EarlierOf(m_unwritten[r], m_history.TakeEarliestChange(resolution));
        std::string keptAside;
        const int error = m_files[i].Write(m_history, m_names, changed, now, keptAside);
        if (!keptAside.empty()) {
            trouble.keptAside = keptAside;
        }
        if (error != 0) {
            // Coarser first: a finer file gives up no row before the coarser one holds it.
            m_unwritten[r] = changed;
            for (std::size_t j = i + 1; j < m_files.size(); ++j) {
                const auto s = static_cast<std::size_t>(m_files[j].resolution());
                m_unwritten[s] = EarlierOf(m_unwritten[s],
                                           m_history.TakeEarliestChange(m_files[j].resolution()));
            }
            trouble.writeError = error;
            trouble.wrote = false;
            return trouble;
        }
        m_unwritten[r].reset();
        trouble.wrote = trouble.wrote || changed.has_value();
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
