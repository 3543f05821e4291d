// SPDX-License-Identifier: GPL-3.0-or-later
// What the status window shows of the probes' results, the Status command that shows it, and its
// lines as the keyboard and assistive technology reach them.
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "app/keepalive_dlg.h"
#include "app/tray_icon.h"
#include "probes/response_times.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "settings/service_selection.h"
#include "status_texts/status_lines.h"
#include "system/accessible_tree.h"
#include "winapi/win_app.h"

namespace {

// The lines take the focus in their order, the services' and then the host's: the arrow keys move
// among them, and the focused one shows its tooltip as the pointer resting on it would.
class LineKeys final : public QObject {
public:
    LineKeys(std::vector<QWidget*> lines, std::function<QString(int)> tip, QObject* parent)
        : QObject(parent), m_lines(std::move(lines)), m_tip(std::move(tip)) {
        for (QWidget* line : m_lines) {
            line->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto found = std::find(m_lines.begin(), m_lines.end(), watched);
        if (found == m_lines.end()) {
            return false;
        }
        const auto index = static_cast<int>(found - m_lines.begin());
        switch (event->type()) {
            case QEvent::KeyPress:
                // Tab and Backtab move on through the window, the arrows here.
                m_bMovedByKey = true;
                return Move(index, *static_cast<QKeyEvent*>(event));
            case QEvent::FocusIn:
                // A line moved to shows its tip; the one a window gives the focus to as it opens
                // does not.
                m_nTipDue = std::exchange(m_bMovedByKey, false) ? index : -1;
                return false;
            case QEvent::KeyRelease:
                // Shown once the key that moved here is let go: a tooltip goes at any key.
                if (std::exchange(m_nTipDue, -1) == index &&
                    !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
                    ShowTip(index);
                }
                return false;
            case QEvent::FocusOut:
                m_nTipDue = -1;
                QToolTip::hideText();
                return false;
            default:
                return false;
        }
    }

private:
    void ShowTip(int index) {
        if (const QString tip = m_tip(index); !tip.isEmpty()) {
            QWidget* line = m_lines[static_cast<std::size_t>(index)];
            QToolTip::showText(line->mapToGlobal(QPoint(0, line->height())), tip, line);
        }
    }

    bool Move(int index, const QKeyEvent& key) {
        if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        const int last = static_cast<int>(m_lines.size()) - 1;
        int step = 0;
        int from = index;
        switch (key.key()) {
            case Qt::Key_Up:
            case Qt::Key_Left:
                step = -1;
                break;
            case Qt::Key_Down:
            case Qt::Key_Right:
                step = 1;
                break;
            case Qt::Key_Home:
                step = 1;
                from = -1;
                break;
            case Qt::Key_End:
                step = -1;
                from = last + 1;
                break;
            default:
                return false;
        }
        // The nearest line that takes the focus: one that says nothing yet does not.
        for (int i = from + step; i >= 0 && i <= last; i += step) {
            QWidget* line = m_lines[static_cast<std::size_t>(i)];
            if (line->focusPolicy() != Qt::NoFocus) {
                line->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
        return true;
    }

    std::vector<QWidget*> m_lines;
    std::function<QString(int)> m_tip;
    bool m_bMovedByKey = false;
    int m_nTipDue = -1;  // the line whose tip shows when its key is let go
};

}  // namespace

void CKeepAliveDlg::SetUpStatusLines() {
    QWidget* window = GetWidget();
    std::vector<QWidget*> lines;
    for (CStatic& line : m_stStatus) {
        lines.push_back(line.GetWidget());
    }
    lines.push_back(m_stHost.GetWidget());
    if (window == nullptr || std::find(lines.begin(), lines.end(), nullptr) != lines.end()) {
        return;
    }
    // Qt orders only widgets that take the focus; a line that says nothing yet takes it back.
    for (QWidget* line : lines) {
        line->setFocusPolicy(Qt::StrongFocus);
    }
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        QWidget::setTabOrder(lines[i], lines[i + 1]);
    }
    for (int i = 0; i < kTagServiceCount; ++i) {
        ShowLineFocus(i);
        SetAccessibleDescriber(lines[static_cast<std::size_t>(i)],
                               [this, i] { return LineTip(i); });
    }
    new LineKeys(
        lines, [this](int index) { return index < kTagServiceCount ? LineTip(index) : QString(); },
        window);
    // A reader meets the lines inside their group, in their order, without the pictures beside
    // them: each line's text already says what its picture shows.
    if (auto* group = window->findChild<QGroupBox*>()) {
        SetAccessibleChildren(window, {group});
        SetAccessibleChildren(group, lines);
    }
}

void CKeepAliveDlg::ShowLineFocus(int service) {
    if (QWidget* line = m_stStatus[service].GetWidget()) {
        line->setFocusPolicy(m_stStatus[service].GetWindowText().empty() ? Qt::NoFocus
                                                                         : Qt::StrongFocus);
    }
}

// Turns probe results and the stored service selection into the window's icons and lines, and sums
// the outcomes up for the tray icon. OnProbeResult handles one service's result, while the Status
// command rewrites only the lines of deselected services. Both reread the host first, so a changed
// setting shows without a restart.
void CKeepAliveDlg::ShowHostLine() {
    m_stHost.SetWindowText(HostLine(
        AfxGetApp()->GetProfileString(kSectionProperties, kKeyDefaultHost, HostDefault().c_str())));
}

LRESULT CKeepAliveDlg::OnProbeResult(WPARAM wParam, LPARAM lParam) {
    ShowHostLine();
    if (wParam < kTagServiceCount) {
        const int service = static_cast<int>(wParam);
        m_nLastOutcome[service] = LOWORD(lParam);
        const int errorCode = HIWORD(lParam);
        if (errorCode == 0) {
            m_stStatusIcon[service].SetIcon(m_hIconConnected);
            m_stStatus[service].SetWindowText(ConnectedLine(service));
        } else {
            m_stStatusIcon[service].SetIcon(m_hIconError);
            m_stStatus[service].SetWindowText(ErrorLine(service, errorCode));
        }
        ShowLineFocus(service);
        const std::optional<ResponseTime> time = TakeResponseTime(static_cast<TagService>(service));
        m_lastResult[service] = lParam;
        m_lastTime[service] = time;
        RecordInHistory(service, lParam, time);
        // A probe that was under way when the service stopped tells nothing.
        if (m_bRunning != 0) {
            m_linkNotices.OnResult(service, LOWORD(lParam), errorCode, SelectedForProbing(),
                                   std::chrono::steady_clock::now());
        }
    }
    bool anyCompleted = false;
    for (int outcome : m_nLastOutcome) {
        anyCompleted = anyCompleted || outcome == 1;
    }
    UpdateTrayIcon(anyCompleted ? TrayConnected : TrayNoService);
    PublishCopyState();
    return 0;
}

void CKeepAliveDlg::RefreshStatus() {
    ShowHostLine();
    const CString notSelected = LoadString(IDS_SERVICE_NOT_SELECTED);
    for (int i = 0; i < kTagServiceCount; ++i) {
        // Any value but 0 counts as selected here, and the line keeps its last result.
        if (AfxGetApp()->GetProfileInt(kSectionAdvanced, kTagServices[i].profileKey,
                                       kTagServices[i].selectedByDefault) == 0) {
            m_stStatusIcon[i].SetIcon(m_hIconNotSelected);
            m_stStatus[i].SetWindowText(NotSelectedLine(i, notSelected));
            ShowLineFocus(i);
        }
    }
    PublishCopyState();
}

void CKeepAliveDlg::OnStatus() {
    RefreshStatus();
    ShowWindow(SW_SHOWNORMAL);
    UpdateWindow();
}
