// SPDX-License-Identifier: GPL-3.0-or-later
// A window object on the main thread. Its HWND takes messages posted from any thread; they and
// its timers' ticks reach WindowProc, the one dispatch (the message map) a derived window
// overrides. A post to a window that is gone is dropped.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "winapi/icon.h"
#include "winapi/string_table.h"
#include "winapi/win_types.h"

class CMenu;
class WindowMessageTarget;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_MINIMIZE = 6;

// System commands: what the system menu's entries send as WM_SYSCOMMAND.
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_CLOSE = 0xF060;

class CWnd {
public:
    CWnd();
    // Releases the handle and an owned widget; it does not call PostNcDestroy.
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // Gives this object a window: a handle that takes posted messages, and the widget it stands
    // for, deleted with the window when owned. FALSE when it has one already or widget is null.
    BOOL AttachWidget(QWidget* widget, bool ownsWidget);
    // Gives up the handle, the timers and the widget without destroying the widget.
    void DetachWidget();
    QWidget* GetWidget() const;

    // Destroys the widget and drops the handle; for the application's main window it also posts
    // the quit of the event loop (exit code 0). Then PostNcDestroy.
    virtual BOOL DestroyWindow();

    // SW_HIDE, SW_SHOWNORMAL or SW_MINIMIZE; nonzero when the window was visible before.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    // Nonzero when the window was disabled before.
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    void UpdateWindow();
    // A window's caption, a static's or a button's text, the text of an edit box or of a combo
    // box's edit part.
    void SetWindowText(const CString& text);
    CString GetWindowText() const;
    void GetWindowText(CString& text) const;
    // The window's own icon (the title bar and task bar); returns the one it had in that size.
    HICON SetIcon(HICON icon, BOOL bigIcon);

    // Linux windows have no system menu of their own: this stands in for it as the window's
    // context menu, the standard entries (Move, Close) plus what the program appends; a choice
    // arrives as WM_SYSCOMMAND with the entry's id. FALSE: this menu, made on the first call.
    // TRUE: back to the standard entries, and null.
    CMenu* GetSystemMenu(BOOL bRevert);
    // Raises and activates a visible window where the desktop lets a program do that. A hidden
    // window stays hidden.
    BOOL SetForegroundWindow();

    // Calls WindowProc at once, on the main thread.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Main thread only. Each tick arrives as WM_TIMER with wParam = id; an existing id is
    // re-armed. As on the platform the program was written for, the shortest period is 10 ms: a
    // shorter elapse ticks every 10 ms, and an elapse of 0 gives its first tick as soon as the
    // event loop is idle, then ticks every 10 ms. Returns id, or 0 on failure (no window, id 0,
    // a timer procedure, which is not supported). An elapse beyond what the event loop's timers
    // take is held at the longest they take.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    HWND m_hWnd;

protected:
    friend class WindowMessageTarget;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void PostNcDestroy();
    // The default handling of the system menu's own commands, Move and Close; others do nothing.
    virtual void OnSysCommand(UINT nID, LPARAM lParam);

private:
    QPointer<QWidget> m_pWidget;
    bool m_bOwnsWidget = false;
    std::unique_ptr<WindowMessageTarget> m_pTarget;
    HICON m_hIconBig = nullptr;
    HICON m_hIconSmall = nullptr;
    // Defined with the system menu, so that a window needs no menu code of its own.
    struct SystemMenuDeleter {
        void operator()(CMenu* menu) const;
    };
    std::unique_ptr<CMenu, SystemMenuDeleter> m_pSystemMenu;
};
