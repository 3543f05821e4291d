// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/tray_shell.h"

#include <QTimer>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "system/change_throttle.h"
#include "system/desktop_tray.h"
#include "winapi/menu.h"
#include "winapi/post_message.h"
#include "winapi/tray_shell_testing.h"

namespace {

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
    void WakeAt(TrayIconKey key, time_point at, std::function<void()> due) override {
        std::unique_ptr<Alarm>& alarm = m_alarms[key];
        if (!alarm) {
            alarm = std::make_unique<Alarm>();
            alarm->timer.setSingleShot(true);
            alarm->timer.setTimerType(Qt::PreciseTimer);
            QObject::connect(&alarm->timer, &QTimer::timeout, [ringing = alarm.get()] {
                // Taken out first: it may set the icon's next wake-up.
                const std::function<void()> run = std::move(ringing->due);
                ringing->due = nullptr;
                if (run) {
                    run();
                }
            });
        }
        alarm->due = std::move(due);
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(at - Now());
        alarm->timer.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
    }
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

TrayBackend* installedBackend = nullptr;
TrayClock* installedClock = nullptr;
std::map<TrayIconKey, TrayIcon> icons;
std::map<TrayIconKey, std::vector<TrayMenuItem>> menus;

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

TrayIconId IdOf(TrayIconKey key) {
    return static_cast<TrayIconId>(key.hWnd.id) << 32 | key.uID;
}

TrayIconKey KeyOf(TrayIconId id) {
    return {HWND{static_cast<std::uint32_t>(id >> 32)}, static_cast<UINT>(id & 0xFFFFFFFFu)};
}

// The desktop's own notification area.
class DesktopTrayBackend final : public TrayBackend {
public:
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

TrayBackend& Backend() {
    if (installedBackend != nullptr) {
        return *installedBackend;
    }
    static auto* desktop = new DesktopTrayBackend;  // lives as long as the desktop's icons
    return *desktop;
}

TrayClock& Clock() {
    if (installedClock != nullptr) {
        return *installedClock;
    }
    static auto* steady = new SteadyTrayClock;  // lives as long as the icons' timers
    return *steady;
}

CString Tip(const NOTIFYICONDATA& record) {
    return CString(record.szTip, strnlen(record.szTip, sizeof record.szTip));
}

void PassHeld(TrayIconKey key);

// The clock wakes the icon up when its held look is due, and not while it holds none.
void WakeForHeld(TrayIconKey key, TrayIcon& icon) {
    const std::optional<TrayClock::time_point> deadline = icon.throttle.Deadline();
    if (deadline == icon.wakeAt) {
        return;
    }
    icon.wakeAt = deadline;
    if (deadline) {
        Clock().WakeAt(key, *deadline, [key] { PassHeld(key); });
    } else {
        Clock().Cancel(key);
    }
}

// The held look, when its time has come.
void PassHeld(TrayIconKey key) {
    auto it = icons.find(key);
    if (it == icons.end()) {
        return;
    }
    TrayIcon& icon = it->second;
    icon.wakeAt.reset();
    if (auto look = icon.throttle.Due(Clock().Now())) {
        Backend().Change(key, *look);
    }
    WakeForHeld(key, icon);
}

BOOL Add(TrayIconKey key, const NOTIFYICONDATA& record) {
    if (icons.contains(key)) {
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
        icons
            .emplace(key,
                     TrayIcon{(record.uFlags & NIF_MESSAGE) != 0 ? record.uCallbackMessage : 0,
                              look, ChangeThrottle(Backend().ChangePeriod(), look, Clock().Now())})
            .first->second;
    if (auto menu = menus.find(key); menu != menus.end()) {
        Backend().SetMenu(key, menu->second);
    }
    stored.added = Backend().Add(key, look);
    return stored.added ? TRUE : FALSE;
}

BOOL Modify(TrayIconKey key, const NOTIFYICONDATA& record) {
    auto it = icons.find(key);
    if (it == icons.end()) {
        return FALSE;
    }
    TrayIcon& icon = it->second;
    if ((record.uFlags & NIF_MESSAGE) != 0) {
        icon.callbackMessage = record.uCallbackMessage;
    }
    if ((record.uFlags & NIF_ICON) != 0) {
        icon.look.icon = record.hIcon;
    }
    if ((record.uFlags & NIF_TIP) != 0) {
        icon.look.tip = Tip(record);
    }
    if (auto look = icon.throttle.Offer(icon.look, Clock().Now())) {
        Backend().Change(key, *look);
    }
    WakeForHeld(key, icon);
    return TRUE;
}

BOOL Delete(TrayIconKey key) {
    auto it = icons.find(key);
    if (it == icons.end()) {
        return FALSE;
    }
    if (it->second.wakeAt) {
        Clock().Cancel(key);
    }
    icons.erase(it);
    Backend().Remove(key);
    return TRUE;
}

}  // namespace

BOOL Shell_NotifyIcon(DWORD dwMessage, NOTIFYICONDATA* pnid) {
    if (pnid == nullptr || pnid->cbSize != sizeof(NOTIFYICONDATA)) {
        return FALSE;
    }
    const TrayIconKey key{pnid->hWnd, pnid->uID};
    switch (dwMessage) {
        case NIM_ADD:
            return Add(key, *pnid);
        case NIM_MODIFY:
            return Modify(key, *pnid);
        case NIM_DELETE:
            return Delete(key);
        default:
            return FALSE;
    }
}

BOOL Shell_SetNotifyIconMenu(HWND hWnd, UINT uID, UINT nIDResource, int nPos) {
    CMenu menu;
    if (!menu.LoadMenu(nIDResource) || menu.GetSubMenu(nPos) == nullptr) {
        return FALSE;
    }
    std::vector<TrayMenuItem> items;
    for (const CMenu::Item& item : menu.GetSubMenu(nPos)->Items()) {
        items.push_back(TrayMenuItem{item.id, item.text});
    }
    const TrayIconKey key{hWnd, uID};
    menus[key] = items;
    if (icons.contains(key)) {
        Backend().SetMenu(key, items);
    }
    return TRUE;
}

TrayBackend* SetTrayBackend(TrayBackend* backend) {
    for (const auto& [key, icon] : icons) {
        if (icon.wakeAt) {
            Clock().Cancel(key);
        }
        Backend().Remove(key);
    }
    icons.clear();
    menus.clear();
    TrayBackend* previous = installedBackend;
    installedBackend = backend;
    return previous;
}

TrayClock* SetTrayClock(TrayClock* clock) {
    TrayClock* previous = installedClock;
    installedClock = clock;
    return previous;
}

void TrayIconMouse(TrayIconKey key, UINT mouseMessage) {
    auto it = icons.find(key);
    if (it == icons.end() || it->second.callbackMessage == 0) {
        return;
    }
    PostMessage(key.hWnd, it->second.callbackMessage, key.uID, static_cast<LPARAM>(mouseMessage));
}

void TrayIconMenuChoice(TrayIconKey key, UINT id) {
    if (icons.contains(key) && id != 0) {
        PostMessage(key.hWnd, WM_COMMAND, id, 0);
    }
}

void TrayHostChanged(bool available) {
    std::vector<HWND> windows;
    for (auto& [key, icon] : icons) {
        if (available && !icon.added) {
            icon.added = Backend().Add(key, icon.look);
        } else if (!available) {
            icon.added = false;
        }
        if (std::find(windows.begin(), windows.end(), key.hWnd) == windows.end()) {
            windows.push_back(key.hWnd);
        }
    }
    for (HWND window : windows) {
        PostMessage(window, WM_TRAYHOSTCHANGED, available ? TRUE : FALSE, 0);
    }
}
