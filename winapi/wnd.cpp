// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/wnd.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPixmapCache>
#include <QPointer>
#include <QThreadPool>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "system/profile_file.h"
#include "system/window_raise.h"
#include "winapi/app_main.h"
#include "winapi/post_message.h"
#include "winapi/win_app.h"
#include "winapi/wnd_testing.h"

namespace {

constexpr UINT kMinimumElapseMs = 10;
// Messages that one event of a window's posted messages takes beyond those queued when it began.
constexpr std::size_t kLateArrivalsPerEvent = 64;

// Asks a window's target to hand its posted messages to the window.
QEvent::Type PostedMessagesType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

std::vector<UINT_PTR>& FailingTimers() {
    static std::vector<UINT_PTR> ids;
    return ids;
}

void SetWidgetText(QWidget* widget, const QString& text) {
    if (widget->isWindow()) {
        widget->setWindowTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isEditable()) {
        combo->setEditText(text);
    }
}

QString WidgetText(const QWidget* widget) {
    if (widget->isWindow()) {
        return widget->windowTitle();
    }
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) {
        return group->title();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->currentText();
    }
    return {};
}

}  // namespace

// The QObject behind a window's handle: it keeps the window's posted messages and its Qt timers
// are the window's timers, so both arrive on the main thread and die with it. A burst of posts
// wakes the main thread once: only a post into an empty queue posts an event, which hands the
// window every message queued by then, in order.
class WindowMessageTarget final : public QObject, public MessageSink {
public:
    explicit WindowMessageTarget(CWnd* owner) : m_owner(owner) { WatchModalLoops(); }

    // Posting thread. Unregistering the sink waits for this to return.
    void Deliver(const MSG& msg) override {
        std::lock_guard guard(m_queueLock);
        m_posted.push_back(msg);
        if (!m_eventPosted) {
            m_eventPosted = true;
            QCoreApplication::postEvent(this, new QEvent(PostedMessagesType()));
        }
    }

    bool StartTimer(UINT_PTR id, UINT elapseMs) {
        // An elapse of 0 gives its first tick at the loop's next idle turn, then the minimum.
        const int interval =
            elapseMs == 0 ? 0
                          : static_cast<int>(std::clamp<UINT>(elapseMs, kMinimumElapseMs, INT_MAX));
        const int qtId = startTimer(interval, Qt::PreciseTimer);
        if (qtId == 0) {
            return false;
        }
        StopTimer(id);
        m_timers[id] = Timer{qtId, interval == 0};
        return true;
    }

    bool StopTimer(UINT_PTR id) {
        auto it = m_timers.find(id);
        if (it == m_timers.end()) {
            return false;
        }
        killTimer(it->second.qtId);
        m_timers.erase(it);
        return true;
    }

    // The window is done with this object. A dispatch of its own may still be on the stack (the
    // window destroyed itself from a handler): the outermost one then deletes it.
    void Retire() {
        for (const auto& [id, timer] : m_timers) {
            killTimer(timer.qtId);
        }
        m_timers.clear();
        m_owner = nullptr;
        if (m_dispatchDepth == 0) {
            delete this;
        }
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != PostedMessagesType()) {
            return QObject::event(e);
        }
        // What was queued by now, and what arrives meanwhile (a worker's next messages of the
        // same conversation) up to a bound: those would otherwise cost another event and turn
        // of the loop, and a thread that keeps posting still cannot hold this event (and a
        // processEvents around it) for ever.
        std::size_t due;
        {
            std::lock_guard guard(m_queueLock);
            due = m_posted.size() + kLateArrivalsPerEvent;
        }
        // The burst (a conversation's activity and result) looks at the settings file once.
        const ProfileReadTurn turn;
        for (; m_owner != nullptr; --due) {
            MSG msg;
            {
                std::lock_guard guard(m_queueLock);
                // Empty: this event is done, and the next post brings one. A modal loop in a
                // handler may have taken the rest.
                if (m_posted.empty() || due == 0) {
                    m_eventPosted = !m_posted.empty();
                    if (m_eventPosted) {
                        QCoreApplication::postEvent(this, new QEvent(PostedMessagesType()));
                    }
                    break;
                }
                msg = m_posted.front();
                m_posted.pop_front();
            }
            Dispatch(msg.message, msg.wParam, msg.lParam);
        }
        return true;
    }

    void timerEvent(QTimerEvent* e) override {
        for (auto& [id, timer] : m_timers) {
            if (timer.qtId != e->timerId()) {
                continue;
            }
            // Before the tick, which may kill or re-arm this timer.
            if (timer.firstTickAtOnce) {
                killTimer(timer.qtId);
                timer = Timer{startTimer(kMinimumElapseMs, Qt::PreciseTimer), false};
            }
            // A tick (reading every selection) looks at the settings file once.
            const ProfileReadTurn turn;
            Dispatch(WM_TIMER, id, 0);
            return;
        }
    }

private:
    // The targets whose handler is on the stack now (main thread).
    static std::vector<WindowMessageTarget*>& Dispatching() {
        static std::vector<WindowMessageTarget*> targets;
        return targets;
    }

    // A handler that runs a modal loop holds up the rest of its window's queue; that loop's
    // idle turns ask for it, as one event per post would have brought it. One watch serves every
    // window, and costs an idle turn nothing while no handler runs.
    static void WatchModalLoops() {
        // The dispatcher of the application now; a later application has one of its own.
        static QPointer<QAbstractEventDispatcher> watched;
        auto* dispatcher = QAbstractEventDispatcher::instance();
        if (dispatcher == nullptr || dispatcher == watched) {
            return;
        }
        watched = dispatcher;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] {
            if (Dispatching().empty()) {
                return;
            }
            // Time passes in that loop: what the handlers have read may change.
            ProfileReadTurn::LookAgain();
            for (WindowMessageTarget* target : Dispatching()) {
                std::lock_guard guard(target->m_queueLock);
                if (!target->m_posted.empty()) {
                    QCoreApplication::postEvent(target, new QEvent(PostedMessagesType()));
                }
            }
        });
    }

    void Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
        if (m_owner == nullptr) {
            return;
        }
        if (m_dispatchDepth++ == 0) {
            Dispatching().push_back(this);
        }
        m_owner->WindowProc(message, wParam, lParam);
        if (--m_dispatchDepth == 0) {
            std::erase(Dispatching(), this);
            if (m_owner == nullptr) {
                deleteLater();
            }
        }
    }

    CWnd* m_owner;
    int m_dispatchDepth = 0;
    std::mutex m_queueLock;
    std::deque<MSG> m_posted;    // under m_queueLock
    bool m_eventPosted = false;  // under m_queueLock: an event will drain m_posted
    struct Timer {
        int qtId;
        bool firstTickAtOnce;  // an elapse of 0 that has not ticked yet
    };
    std::map<UINT_PTR, Timer> m_timers;  // by window timer id
};

CWnd::CWnd() : m_hWnd{} {}

CWnd::~CWnd() {
    const bool owns = m_bOwnsWidget;
    QWidget* widget = m_pWidget;
    DetachWidget();
    if (owns) {
        delete widget;
    }
}

BOOL CWnd::AttachWidget(QWidget* widget, bool ownsWidget) {
    if (widget == nullptr || m_pTarget) {
        return FALSE;
    }
    // Painting a window, or a tray message, hands large image work to Qt's shared pool, which
    // would start a thread per core. Kept, they would stay for good; expiring as Qt has them,
    // they would wake 30 s later, between two passes, to end themselves. One thread, ended as
    // soon as the work is done, is plenty for the little this program draws.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(0);
    // A style keeps pictures it paints from (a group box's frame) in Qt's pixmap cache, which
    // looks over what it holds every 30 s for as long as it holds anything, again between two
    // passes. The program's windows are small and repaint only what changed: they go without it.
    QPixmapCache::setCacheLimit(0);
    m_pWidget = widget;
    m_bOwnsWidget = ownsWidget;
    m_pTarget = std::make_unique<WindowMessageTarget>(this);
    m_hWnd = RegisterWindowSink(m_pTarget.get());
    return TRUE;
}

QWidget* CWnd::GetWidget() const {
    return m_pWidget;
}

void CWnd::DetachWidget() {
    if (m_pSystemMenu && m_pWidget) {
        QObject::disconnect(m_pWidget, &QWidget::customContextMenuRequested, nullptr, nullptr);
    }
    m_pSystemMenu.reset();
    if (m_pTarget) {
        UnregisterWindowSink(m_hWnd);
        m_pTarget.release()->Retire();
    }
    m_hWnd = HWND{};
    m_pWidget = nullptr;
    m_bOwnsWidget = false;
}

BOOL CWnd::DestroyWindow() {
    if (!m_pTarget) {
        return FALSE;
    }
    QWidget* widget = m_pWidget;
    DetachWidget();
    delete widget;
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        AfxPostQuitMessage(0);
    }
    PostNcDestroy();
    return TRUE;
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOMMAND) {
        OnSysCommand(static_cast<UINT>(wParam), lParam);
    }
    return 0;
}

BOOL CWnd::SetForegroundWindow() {
    if (!m_pWidget) {
        return FALSE;
    }
    if (m_pWidget->isVisible()) {
        RaiseWindow(m_pWidget);
    }
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    if (!m_pWidget) {
        return FALSE;
    }
    const BOOL wasVisible = m_pWidget->isVisible() ? TRUE : FALSE;
    if (nCmdShow == SW_HIDE) {
        m_pWidget->hide();
    } else if (nCmdShow == SW_SHOWNORMAL) {
        m_pWidget->showNormal();
        RaiseWindow(m_pWidget);
    } else if (nCmdShow == SW_MINIMIZE) {
        m_pWidget->showMinimized();
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    return m_pWidget && m_pWidget->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    if (!m_pWidget) {
        return FALSE;
    }
    const BOOL wasDisabled = m_pWidget->isEnabled() ? FALSE : TRUE;
    m_pWidget->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_pWidget && m_pWidget->isEnabled() ? TRUE : FALSE;
}

void CWnd::UpdateWindow() {
    if (m_pWidget && m_pWidget->isVisible()) {
        m_pWidget->repaint();
    }
}

void CWnd::SetWindowText(const CString& text) {
    if (m_pWidget) {
        SetWidgetText(m_pWidget, QString::fromStdString(text));
    }
}

CString CWnd::GetWindowText() const {
    return m_pWidget ? WidgetText(m_pWidget).toStdString() : CString{};
}

void CWnd::GetWindowText(CString& text) const {
    text = GetWindowText();
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    HICON& slot = bigIcon ? m_hIconBig : m_hIconSmall;
    HICON previous = slot;
    slot = icon;
    if (m_pWidget) {
        HICON shown = m_hIconBig != nullptr ? m_hIconBig : m_hIconSmall;
        m_pWidget->setWindowIcon(shown != nullptr ? *shown : QIcon());
    }
    return previous;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer) {
    const auto& failing = FailingTimers();
    if (!m_pTarget || nIDEvent == 0 || lpfnTimer != nullptr ||
        std::find(failing.begin(), failing.end(), nIDEvent) != failing.end()) {
        return 0;
    }
    return m_pTarget->StartTimer(nIDEvent, nElapse) ? nIDEvent : 0;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return m_pTarget && m_pTarget->StopTimer(nIDEvent) ? TRUE : FALSE;
}

ScopedTimerFailure::ScopedTimerFailure(UINT_PTR nIDEvent) : m_nIDEvent(nIDEvent) {
    FailingTimers().push_back(nIDEvent);
}

ScopedTimerFailure::~ScopedTimerFailure() {
    auto& failing = FailingTimers();
    failing.erase(std::find(failing.begin(), failing.end(), m_nIDEvent));
}
