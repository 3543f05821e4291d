#include "winapi/wnd.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <vector>

#include "system/window_raise.h"
#include "winapi/app_main.h"
#include "winapi/post_message.h"
#include "winapi/win_app.h"
#include "winapi/wnd_testing.h"

namespace {

QEvent::Type PostedMessageType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class PostedMessageEvent final : public QEvent {
public:
    explicit PostedMessageEvent(const MSG& msg) : QEvent(PostedMessageType()), m_msg(msg) {}
    const MSG& Message() const { return m_msg; }

private:
    MSG m_msg;
};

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

// The QObject behind a window's handle: posted messages become events on it and its Qt timers
// are the window's timers, so both arrive on the main thread and die with it.
class WindowMessageTarget final : public QObject, public MessageSink {
public:
    explicit WindowMessageTarget(CWnd* owner) : m_owner(owner) {}

    // Posting thread. Unregistering the sink waits for this to return.
    void Deliver(const MSG& msg) override {
        std::lock_guard handOff(m_handOff);
        QCoreApplication::postEvent(this, new PostedMessageEvent(msg));
    }

    bool StartTimer(UINT_PTR id, UINT elapseMs) {
        const int interval = static_cast<int>(std::min<UINT>(elapseMs, INT_MAX));
        const int qtId = startTimer(interval, Qt::PreciseTimer);
        if (qtId == 0) {
            return false;
        }
        StopTimer(id);
        m_timers[id] = qtId;
        return true;
    }

    bool StopTimer(UINT_PTR id) {
        auto it = m_timers.find(id);
        if (it == m_timers.end()) {
            return false;
        }
        killTimer(it->second);
        m_timers.erase(it);
        return true;
    }

    // The window is done with this object. A dispatch of its own may still be on the stack (the
    // window destroyed itself from a handler): the outermost one then deletes it.
    void Retire() {
        for (const auto& [id, qtId] : m_timers) {
            killTimer(qtId);
        }
        m_timers.clear();
        m_owner = nullptr;
        if (m_dispatchDepth == 0) {
            delete this;
        }
    }

protected:
    bool event(QEvent* e) override {
        // Qt's own queue already orders a post before its delivery; the lock only shows that
        // order to ThreadSanitizer, which cannot see into Qt's locks.
        { std::lock_guard handOff(m_handOff); }
        if (e->type() != PostedMessageType()) {
            return QObject::event(e);
        }
        const MSG& msg = static_cast<PostedMessageEvent*>(e)->Message();
        Dispatch(msg.message, msg.wParam, msg.lParam);
        return true;
    }

    void timerEvent(QTimerEvent* e) override {
        for (const auto& [id, qtId] : m_timers) {
            if (qtId == e->timerId()) {
                Dispatch(WM_TIMER, id, 0);
                return;
            }
        }
    }

private:
    void Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
        if (m_owner == nullptr) {
            return;
        }
        ++m_dispatchDepth;
        m_owner->WindowProc(message, wParam, lParam);
        if (--m_dispatchDepth == 0 && m_owner == nullptr) {
            deleteLater();
        }
    }

    CWnd* m_owner;
    int m_dispatchDepth = 0;
    std::mutex m_handOff;
    std::map<UINT_PTR, int> m_timers;  // window timer id -> Qt timer id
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
