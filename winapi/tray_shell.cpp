// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/tray_shell.h"

#include <QTimer>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "system/change_throttle.h"
#include "system/desktop_tray.h"
#include "winapi/menu.h"
#include "winapi/post_message.h"
#include "winapi/tray_shell_host.h"

namespace {

// Turns notify-icon calls into calls on a tray backend, keeping for each icon, by window and id,
// the look last asked for. Changes pass through a throttle that may hold a look back; the clock
// then wakes the icon so that the held look can follow. Clicks, menu choices and host changes
// travel the other way, as messages posted to the icon's window. The public functions act on the
// current host's shell, so a TrayShellHost must exist before Shell_NotifyIcon can succeed.
struct TrayIcon {
    UINT callbackMessage = 0;
    TrayLook look;  // what the program asked for last
    ChangeThrottle throttle;
    std::optional<TrayClock::time_point> wakeAt = std::nullopt;  // when the clock wakes the icon up
    bool added = false;  // what the backend's add answered last
};

// The steady clock, and one Qt timer for each icon that has held a look. The timer stays when
// nothing is held: at interval 0 the next conversation holds a look again at once.
class SteadyTrayClock final : public TrayClock {
public:
    time_point Now() const override { return std::chrono::steady_clock::now(); }
    // A second call for the same key replaces the callback and restarts the timer, so an icon has
    // at most one wake-up pending.
    void WakeAt(TrayIconKey key, time_point at, std::function<void()> due) override {
        std::unique_ptr<Alarm>& alarm = m_alarms[key];
        if (!alarm) {
            alarm = std::make_unique<Alarm>();
            alarm->timer.setSingleShot(true);
            alarm->timer.setTimerType(Qt::PreciseTimer);
            QObject::connect(&alarm->timer, &QTimer::timeout, [ringing = alarm.get()] {
                // Taken out first: it may set the icon's next wake-up.
                const std::function<void()> run = std::move(ringing->due);
                // A moved-from std::function has an unspecified value, so it is emptied
                // explicitly. This has to come before the call, or it would wipe out a callback
                // that run has just stored.
                ringing->due = nullptr;
                if (run) {
                    run();
                }
            });
        }
        alarm->due = std::move(due);
        // Rounded up so that the timer is not set short of the deadline: 2.3 ms left gives 3 ms,
        // where truncating to 2 could ring before the look is due. A deadline already past becomes
        // 0.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(at - Now());
        alarm->timer.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
    }
    // The Alarm itself stays in the map, because the timer's connected lambda holds its address
    // and a later WakeAt uses both again.
    void Cancel(TrayIconKey key) override {
        if (auto it = m_alarms.find(key); it != m_alarms.end()) {
            it->second->timer.stop();
            it->second->due = nullptr;
        }
    }

private:
    struct Alarm {
        QTimer timer;
        std::function<void()> due;
    };
    std::map<TrayIconKey, std::unique_ptr<Alarm>> m_alarms;
};

UINT MouseMessage(TrayClick click) {
    switch (click) {
        case TrayClick::Left:
            return WM_LBUTTONDOWN;
        case TrayClick::Right:
            return WM_RBUTTONDOWN;
        case TrayClick::Double:
            return WM_LBUTTONDBLCLK;
        case TrayClick::Middle:
            return WM_MBUTTONDOWN;
    }
    return 0;
}

// The window's id goes in the upper 32 bits and uID in the lower: window 2 with uID 5 becomes
// 0x200000005, which KeyOf splits again.
TrayIconId IdOf(TrayIconKey key) {
    return static_cast<TrayIconId>(key.hWnd.id) << 32 | key.uID;
}

TrayIconKey KeyOf(TrayIconId id) {
    return {HWND{static_cast<std::uint32_t>(id >> 32)}, static_cast<UINT>(id & 0xFFFFFFFFu)};
}

// The desktop's own notification area.
class DesktopTrayBackend final : public TrayBackend {
public:
    // The callbacks capture nothing; they call the free functions, which look for the current host
    // at that moment.
    DesktopTrayBackend()
        : m_tray({.clicked = [](TrayIconId id,
                                TrayClick click) { TrayIconMouse(KeyOf(id), MouseMessage(click)); },
                  .menuChosen = [](TrayIconId id,
                                   unsigned itemId) { TrayIconMenuChoice(KeyOf(id), itemId); },
                  .hostChanged = [](bool available) { TrayHostChanged(available); }}) {}

    bool Add(TrayIconKey key, const TrayLook& look) override { return m_tray.Add(IdOf(key), look); }
    void Change(TrayIconKey key, const TrayLook& look) override { m_tray.Change(IdOf(key), look); }
    void Remove(TrayIconKey key) override { m_tray.Remove(IdOf(key)); }
    void SetMenu(TrayIconKey key, const std::vector<TrayMenuItem>& items) override {
        m_tray.SetMenu(IdOf(key), items);
    }
    std::chrono::nanoseconds ChangePeriod() const override { return m_tray.ChangePeriod(); }

private:
    DesktopTray m_tray;
};

}  // namespace

// Menus are kept apart from icons, so a menu can be set before its icon is added and outlasts the
// icon's deletion. The backend and the clock are references and must outlive the host, whose
// destructor may still call both.
struct TrayShellHost::Shell {
    TrayBackend& backend;
    TrayClock& clock;
    std::map<TrayIconKey, TrayIcon> icons;
    std::map<TrayIconKey, std::vector<TrayMenuItem>> menus;
};

namespace {

using Shell = TrayShellHost::Shell;

// The host's that lives now, or the one made last of those that do.
Shell* current = nullptr;

// The length is bounded by the array, so a tip that fills szTip with no terminating zero is not
// read past its end.
CString Tip(const NOTIFYICONDATA& record) {
    return CString(record.szTip, strnlen(record.szTip, sizeof record.szTip));
}

void PassHeld(Shell& shell, TrayIconKey key);

// The clock wakes the icon up when its held look is due, and not while it holds none.
void WakeForHeld(Shell& shell, TrayIconKey key, TrayIcon& icon) {
    const std::optional<TrayClock::time_point> deadline = icon.throttle.Deadline();
    // Two empty optionals compare equal as well, so an icon that holds nothing and has no wake-up
    // set costs no call to the clock.
    if (deadline == icon.wakeAt) {
        return;
    }
    icon.wakeAt = deadline;
    if (deadline) {
        // The callback carries the key, not the icon's address, so PassHeld can notice that the
        // icon has gone.
        shell.clock.WakeAt(key, *deadline, [&shell, key] { PassHeld(shell, key); });
    } else {
        shell.clock.Cancel(key);
    }
}

// The held look, when its time has come.
void PassHeld(Shell& shell, TrayIconKey key) {
    auto it = shell.icons.find(key);
    if (it == shell.icons.end()) {
        return;
    }
    TrayIcon& icon = it->second;
    // This wake-up is spent. Were it left set, a throttle reporting the same deadline again would
    // look already served to WakeForHeld, and the clock would not be started.
    icon.wakeAt.reset();
    if (auto look = icon.throttle.Due(shell.clock.Now())) {
        shell.backend.Change(key, *look);
    }
    WakeForHeld(shell, key, icon);
}

// The icon is stored before the backend is asked and stays stored when the answer is false. The
// caller then gets FALSE, but Modify still updates the look and TrayHostChanged offers it again
// when a tray appears. A key already stored is refused without touching it.
BOOL Add(Shell& shell, TrayIconKey key, const NOTIFYICONDATA& record) {
    if (shell.icons.contains(key)) {
        return FALSE;
    }
    TrayLook look;
    if ((record.uFlags & NIF_ICON) != 0) {
        look.icon = record.hIcon;
    }
    if ((record.uFlags & NIF_TIP) != 0) {
        look.tip = Tip(record);
    }
    TrayIcon& stored =
        shell.icons
            .emplace(
                key,
                TrayIcon{(record.uFlags & NIF_MESSAGE) != 0 ? record.uCallbackMessage : 0, look,
                         ChangeThrottle(shell.backend.ChangePeriod(), look, shell.clock.Now())})
            .first->second;
    if (auto menu = shell.menus.find(key); menu != shell.menus.end()) {
        shell.backend.SetMenu(key, menu->second);
    }
    stored.added = shell.backend.Add(key, look);
    return stored.added ? TRUE : FALSE;
}

BOOL Modify(Shell& shell, TrayIconKey key, const NOTIFYICONDATA& record) {
    auto it = shell.icons.find(key);
    if (it == shell.icons.end()) {
        return FALSE;
    }
    TrayIcon& icon = it->second;
    // Fields whose flag is missing keep their value: with NIF_TIP alone, the icon and the callback
    // message stay as they were.
    if ((record.uFlags & NIF_MESSAGE) != 0) {
        icon.callbackMessage = record.uCallbackMessage;
    }
    if ((record.uFlags & NIF_ICON) != 0) {
        icon.look.icon = record.hIcon;
    }
    if ((record.uFlags & NIF_TIP) != 0) {
        icon.look.tip = Tip(record);
    }
    // No notification area shows it (none there, or no display at all): nothing to hold back
    // and no wake-up for it; a tray that appears gets the latest look.
    if (!icon.added) {
        return TRUE;
    }
    // A look returned here goes out at once; in either case the clock is then brought in line with
    // the throttle's deadline.
    if (auto look = icon.throttle.Offer(icon.look, shell.clock.Now())) {
        shell.backend.Change(key, *look);
    }
    WakeForHeld(shell, key, icon);
    return TRUE;
}

BOOL Delete(Shell& shell, TrayIconKey key) {
    auto it = shell.icons.find(key);
    if (it == shell.icons.end()) {
        return FALSE;
    }
    if (it->second.wakeAt) {
        shell.clock.Cancel(key);
    }
    shell.icons.erase(it);
    shell.backend.Remove(key);
    return TRUE;
}

}  // namespace

BOOL Shell_NotifyIcon(DWORD dwMessage, NOTIFYICONDATA* pnid) {
    if (current == nullptr || pnid == nullptr || pnid->cbSize != sizeof(NOTIFYICONDATA)) {
        return FALSE;
    }
    const TrayIconKey key{pnid->hWnd, pnid->uID};
    switch (dwMessage) {
        case NIM_ADD:
            return Add(*current, key, *pnid);
        case NIM_MODIFY:
            return Modify(*current, key, *pnid);
        case NIM_DELETE:
            return Delete(*current, key);
        default:
            return FALSE;
    }
}

BOOL Shell_SetNotifyIconMenu(HWND hWnd, UINT uID, UINT nIDResource, int nPos) {
    CMenu menu;
    if (current == nullptr || !menu.LoadMenu(nIDResource) || menu.GetSubMenu(nPos) == nullptr) {
        return FALSE;
    }
    std::vector<TrayMenuItem> items;
    for (const CMenu::Item& item : menu.GetSubMenu(nPos)->Items()) {
        items.push_back(TrayMenuItem{item.id, item.text});
    }
    const TrayIconKey key{hWnd, uID};
    // Stored whether or not the icon exists, since Add hands the menu over when the icon comes
    // later. A second call for the key replaces the list.
    current->menus[key] = items;
    if (current->icons.contains(key)) {
        current->backend.SetMenu(key, items);
    }
    return TRUE;
}

// The new host becomes current and remembers the one before it, which its destructor puts back.
// Nested hosts therefore have to end in the reverse order of their making.
TrayShellHost::TrayShellHost(TrayBackend& backend, TrayClock& clock)
    : m_shell(std::make_unique<Shell>(Shell{backend, clock, {}, {}})),
      m_pPrevious(std::exchange(current, m_shell.get())) {}

TrayShellHost::~TrayShellHost() {
    for (const auto& [key, icon] : m_shell->icons) {
        if (icon.wakeAt) {
            // A pending callback refers to this shell, so it must not ring once the shell is gone.
            m_shell->clock.Cancel(key);
        }
        m_shell->backend.Remove(key);
    }
    current = m_pPrevious;
}

std::unique_ptr<TrayBackend> MakeDesktopTrayBackend() {
    return std::make_unique<DesktopTrayBackend>();
}

std::unique_ptr<TrayClock> MakeSteadyTrayClock() {
    return std::make_unique<SteadyTrayClock>();
}

void TrayIconMouse(TrayIconKey key, UINT mouseMessage) {
    if (current == nullptr) {
        return;
    }
    auto it = current->icons.find(key);
    // A callback message of 0 means the program has named none, so the click is dropped.
    if (it == current->icons.end() || it->second.callbackMessage == 0) {
        return;
    }
    // wParam tells which icon was clicked, so one window can use the same callback message for
    // several icons.
    PostMessage(key.hWnd, it->second.callbackMessage, key.uID, static_cast<LPARAM>(mouseMessage));
}

void TrayIconMenuChoice(TrayIconKey key, UINT id) {
    if (current != nullptr && current->icons.contains(key) && id != 0) {
        PostMessage(key.hWnd, WM_COMMAND, id, 0);
    }
}

void TrayHostChanged(bool available) {
    if (current == nullptr) {
        return;
    }
    std::vector<HWND> windows;
    for (auto& [key, icon] : current->icons) {
        if (available && !icon.added) {
            icon.added = current->backend.Add(key, icon.look);
            // The throttle starts afresh from the look just given, with the backend's period as it
            // is now.
            icon.throttle =
                ChangeThrottle(current->backend.ChangePeriod(), icon.look, current->clock.Now());
        } else if (!available) {
            icon.added = false;
            if (icon.wakeAt) {
                current->clock.Cancel(key);
                icon.wakeAt.reset();
            }
        }
        // Each window is listed once however many icons it has: icons of windows 7, 7 and 9 lead
        // to two messages.
        if (std::find(windows.begin(), windows.end(), key.hWnd) == windows.end()) {
            windows.push_back(key.hWnd);
        }
    }
    for (HWND window : windows) {
        PostMessage(window, WM_TRAYHOSTCHANGED, available ? TRUE : FALSE, 0);
    }
}
