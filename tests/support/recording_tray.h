// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's side of the notification area, recorded: what the shell passes on, and the
// clicks and menu choices a desktop would send. The widget test main puts one in place.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "winapi/tray_shell.h"
#include "winapi/tray_shell_host.h"

class RecordingTrayBackend final : public TrayBackend {
public:
    enum class Kind { Add, Change, Remove };
    struct Call {
        Kind kind;
        TrayIconKey key;
        TrayLook look;
        std::chrono::steady_clock::time_point at;
    };

    bool Add(TrayIconKey key, const TrayLook& look) override;
    void Change(TrayIconKey key, const TrayLook& look) override;
    void Remove(TrayIconKey key) override;
    void SetMenu(TrayIconKey key, const std::vector<TrayMenuItem>& items) override;
    std::chrono::nanoseconds ChangePeriod() const override { return m_period; }

    // What the desktop shows for the icon now; none when it shows no such icon.
    std::optional<TrayLook> Shown(TrayIconKey key) const;
    const std::vector<Call>& Calls() const { return m_calls; }
    // The menu a desktop that draws it would show; empty when none was named.
    std::vector<TrayMenuItem> Menu(TrayIconKey key) const;

    // The desktop's input: a mouse message on the icon, or an item of the menu it drew.
    void Mouse(TrayIconKey key, UINT mouseMessage) { TrayIconMouse(key, mouseMessage); }
    void ChooseFromMenu(TrayIconKey key, UINT id) { TrayIconMenuChoice(key, id); }

    // Changes made after this are held to one per period (0: every change passes at once).
    void SetChangePeriod(std::chrono::nanoseconds period) { m_period = period; }
    // What the calls are timed by: the steady clock, or a test's own (null puts it back).
    void SetClock(std::function<std::chrono::steady_clock::time_point()> now) {
        m_now = now ? std::move(now) : &std::chrono::steady_clock::now;
    }
    void SetAvailable(bool available) { m_bAvailable = available; }
    // A notification area appears on the desktop (a panel started late) or goes with its panel.
    void ChangeHost(bool available) {
        m_bAvailable = available;
        TrayHostChanged(available);
    }
    void Clear() { m_calls.clear(); }

private:
    std::vector<Call> m_calls;
    std::map<TrayIconKey, TrayLook> m_shown;
    std::map<TrayIconKey, std::vector<TrayMenuItem>> m_menus;
    std::chrono::nanoseconds m_period{0};
    std::function<std::chrono::steady_clock::time_point()> m_now = &std::chrono::steady_clock::now;
    bool m_bAvailable = true;
};

// The one the widget test main installed.
RecordingTrayBackend& RecordedTray();
