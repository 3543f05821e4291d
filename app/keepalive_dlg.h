// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the hidden connection status dialog that owns all of the program's run-time
// state (timers, workers and their busy flags, the running flag, the last outcomes).
#pragma once

#include <memory>
#include <optional>

#include "app/copy_state.h"
#include "app/link_notices.h"
#include "app/single_instance.h"
#include "services/tag_services.h"
#include "settings/options_owner.h"
#include "system/history_file.h"
#include "winapi/critical_section.h"
#include "winapi/dialog.h"
#include "winapi/win_thread.h"

class ControlBus;
class CTrayIcon;
class WindowOnScreen;
class HistoryWindow;
class QString;

// The main window's two timers: one pass of probes at a start, then one per interval.
inline constexpr UINT kStartTimer = 1;
inline constexpr UINT kIntervalTimer = 2;

class CKeepAliveDlg : public CDialog, public COptionsOwner {
public:
    explicit CKeepAliveDlg(CWnd* pParent = nullptr);
    ~CKeepAliveDlg() override;

    BOOL IsWindows95() const override;

    // Handlers, reached through WindowProc.
    void OnExit();
    void OnOptions();
    void OnTimer(UINT nIDEvent);
    LRESULT OnProbeResult(WPARAM wParam, LPARAM lParam);
    void OnStatus();
    void RefreshStatus();
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnProbeActivity(WPARAM wParam, LPARAM lParam);
    void OnHelpContents();
    void OnAbout();
    void OnHistory();
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    LRESULT OnTrayHostChanged(WPARAM wParam, LPARAM lParam);

    // The two halves of the tray icon's toggle.
    void StartService();
    void StopService();
    // Scripts' and launchers' start and stop: the half of the toggle that leads there, if any.
    Steering StartOnRequest();
    Steering StopOnRequest();
    // What the running copy tells scripts of itself.
    CopyState CopyStateNow() const;
    void ShowTrayMenu(int x, int y);

    BOOL DestroyWindow() override;

    CStatic m_stHost;
    CStatic m_stStatus[kTagServiceCount];
    CStatic m_stStatusIcon[kTagServiceCount];
    HICON m_hIcon;
    HICON m_hIconError;
    HICON m_hIconConnected;
    HICON m_hIconNotSelected;
    CTrayIcon* m_pTrayIcon;
    UINT m_nIntervalTimer;
    UINT m_nStartTimer;
    UINT m_nIntervalMs;
    int m_nLastOutcome[kTagServiceCount];
    CWinThread* m_pWorkerThread[kTagServiceCount];
    int m_nBusy[kTagServiceCount];
    int m_bRunning;
    // The desktop has no notification area: the status window is the only way to the program.
    BOOL m_bNoTray;
    // While there is no notification area: the status window is seen onto the screen.
    std::unique_ptr<WindowOnScreen> m_pOnScreen;
    CCriticalSection m_lockBusy[kTagServiceCount];
    // The link's history: each result's minute, kept across runs in the history file.
    std::unique_ptr<KeptHistory> m_pHistory;
    std::unique_ptr<HistoryWindow> m_pHistoryWindow;
    // Tells the desktop when the link goes down and comes back, while the service runs.
    LinkNotices m_linkNotices;
    // Each service's last result and its time, for scripts; nothing before the first.
    std::optional<LPARAM> m_lastResult[kTagServiceCount];
    std::optional<ResponseTime> m_lastTime[kTagServiceCount];
    // The program's object on the session bus; none without a bus.
    std::unique_ptr<ControlBus> m_pControlBus;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void StartWorkers();
    DWORD WorkerHandles(HANDLE (&handles)[kTagServiceCount]) const;
    BOOL AllWorkersEnded() const;
    // Arms the start timer and the interval timer; FALSE when the interval timer cannot be had.
    BOOL ArmServiceTimers();
    // Kills the interval timer if it is armed; FALSE when it was not.
    BOOL KillIntervalTimer();
    BOOL IsSelected(int service) const;
    void ShowHostLine();
    // The lines for the keyboard and assistive technology, once the window is built.
    void SetUpStatusLines();
    // A line takes the focus once it says something.
    void ShowLineFocus(int service);
    // About, then History.
    void AppendOwnEntriesToSystemMenu();
    // With no tray the system menu also carries the tray menu's commands.
    void SetNoTray(BOOL bNoTray);
    BOOL IsTrayCommand(UINT nID) const;
    // The tray icon in the look of nState, when there is one.
    void UpdateTrayIcon(int nState);
    // The history's share of start-up, of a result, of a pass and of the exit.
    void StartHistory();
    void RecordInHistory(int service, LPARAM lParam, std::optional<ResponseTime> time);
    void KeepHistoryAtPass();
    void OnHistoryRead();
    void EndHistory();
    BOOL KeepsHistory() const;
    void ReportHistoryTrouble(const KeptHistory::Trouble& trouble);
    // What the service's line tells of its last hour when the pointer rests on it.
    QString LineTip(int service) const;
    BOOL m_bHistoryWriteFailed;
    // The object on the session bus, and each change of what it tells.
    void StartControlBus();
    void PublishCopyState();
};
