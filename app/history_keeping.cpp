// SPDX-License-Identifier: GPL-3.0-or-later
// The link's history: every result goes into its minute, each line's tooltip says what the last
// hour was like (worked out when the pointer rests on it, not at every result), the minutes ended
// are written at a pass (never on a timer of their own), and the History window shows it all.
#include <QEvent>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <functional>

#include "app/keepalive_dlg.h"
#include "history/history_window.h"
#include "probes/probe_messages.h"
#include "probes/response_times.h"
#include "settings/profile_keys.h"
#include "status_texts/response_time_tip.h"
#include "system/history_file.h"
#include "system/user_paths.h"
#include "winapi/post_message.h"
#include "winapi/win_app.h"

namespace {

std::vector<std::string_view> ServiceNamesInFile() {
    std::vector<std::string_view> names;
    for (const TagServiceInfo& row : kTagServices) {
        names.emplace_back(row.portLookupName);
    }
    return names;
}

// Brings a line's tooltip up to date as it is asked for: the last hour moves on between results,
// and a service no longer probed has none.
class TipOnDemand final : public QObject {
public:
    TipOnDemand(QWidget* line, std::function<QString()> tip)
        : QObject(line), m_tip(std::move(tip)) {
        line->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            static_cast<QWidget*>(watched)->setToolTip(m_tip());
        }
        return false;
    }

private:
    std::function<QString()> m_tip;
};

}  // namespace

QString CKeepAliveDlg::LineTip(int service) const {
    return QString::fromStdString(
        ResponseTimeTip(m_pHistory->history().LastHour(service, WallClock::now())));
}

BOOL CKeepAliveDlg::KeepsHistory() const {
    return AfxGetApp()->GetProfileInt(kSectionHistory, kKeyKeep, kKeepDefault) != 0 ? TRUE : FALSE;
}

void CKeepAliveDlg::StartHistory() {
    m_pHistory =
        std::make_unique<KeptHistory>(StateHome() + "/tethrin/history.csv", ServiceNamesInFile());
    m_pHistoryWindow = std::make_unique<HistoryWindow>(m_pHistory->history(), [this] {
        std::vector<int> selected;
        for (int i = 0; i < kTagServiceCount; ++i) {
            if (IsSelected(i)) {
                selected.push_back(i);
            }
        }
        return selected;
    });
    // The files are read on a thread of their own; their rows join the history on this one,
    // told by a posted message as the probes' results are.
    const HWND window = GetSafeHwnd();
    m_pHistory->Start(WallClock::now(), KeepsHistory() != FALSE,
                      [window] { PostMessage(window, WM_HISTORY_READ, 0, 0); });
    for (int i = 0; i < kTagServiceCount; ++i) {
        if (QWidget* line = m_stStatus[i].GetWidget()) {
            new TipOnDemand(line, [this, i] { return LineTip(i); });
        }
    }
}

void CKeepAliveDlg::ReportHistoryTrouble(const KeptHistory::Trouble& trouble) {
    const char* path = m_pHistory->path().c_str();
    if (!trouble.keptAside.empty()) {
        std::fprintf(stderr,
                     "tethrin: %s is not a history this program can read; it is kept as %s and a "
                     "new one begun\n",
                     path, trouble.keptAside.c_str());
    }
    if (trouble.readError != 0) {
        std::fprintf(stderr, "tethrin: cannot read the history %s (%s)\n", path,
                     std::strerror(trouble.readError));
    }
    // Said once, not at every minute of a full disk, and once more when writing works again.
    if (trouble.writeError != 0 && !m_bHistoryWriteFailed) {
        std::fprintf(stderr, "tethrin: cannot write the history to %s (%s)\n", path,
                     std::strerror(trouble.writeError));
        m_bHistoryWriteFailed = TRUE;
    } else if (trouble.wrote && m_bHistoryWriteFailed) {
        std::fprintf(stderr, "tethrin: the history is written to %s again\n", path);
        m_bHistoryWriteFailed = FALSE;
    }
}

void CKeepAliveDlg::OnHistoryRead() {
    if (m_pHistory) {
        ReportHistoryTrouble(m_pHistory->FinishReading());
        m_pHistoryWindow->HistoryChanged();
    }
}

void CKeepAliveDlg::RecordInHistory(int service, LPARAM lParam, std::optional<ResponseTime> time) {
    if (!m_pHistory) {
        return;
    }
    m_pHistory->history().Add(service, WallClock::now(), LOWORD(lParam) == 1, HIWORD(lParam), time);
    m_pHistoryWindow->HistoryChanged();
}

void CKeepAliveDlg::KeepHistoryAtPass() {
    if (m_pHistory) {
        ReportHistoryTrouble(
            m_pHistory->AtPass(WallClock::now(), [this] { return KeepsHistory() != FALSE; }));
    }
}

void CKeepAliveDlg::EndHistory() {
    if (m_pHistory) {
        ReportHistoryTrouble(m_pHistory->AtExit(KeepsHistory() != FALSE));
    }
    m_pHistoryWindow.reset();
}

void CKeepAliveDlg::OnHistory() {
    if (m_pHistoryWindow) {
        m_pHistoryWindow->Show();
    }
}
