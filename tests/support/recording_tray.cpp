// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/recording_tray.h"

// Calls from the shell go two ways: into a timed log, and into maps that hold the present look and
// menu of each icon. Tests read either side. Clearing the log leaves the maps as they are, and
// menus are stored without a log entry.
bool RecordingTrayBackend::Add(TrayIconKey key, const TrayLook& look) {
    m_calls.push_back({Kind::Add, key, look, m_now()});
    m_shown[key] = look;
    // Even when this is false, the call is logged and the look stored.
    return m_bAvailable;
}

void RecordingTrayBackend::Change(TrayIconKey key, const TrayLook& look) {
    m_calls.push_back({Kind::Change, key, look, m_now()});
    m_shown[key] = look;
}

void RecordingTrayBackend::Remove(TrayIconKey key) {
    m_calls.push_back({Kind::Remove, key, {}, m_now()});
    m_shown.erase(key);
}

void RecordingTrayBackend::SetMenu(TrayIconKey key, const std::vector<TrayMenuItem>& items) {
    m_menus[key] = items;
}

std::optional<TrayLook> RecordingTrayBackend::Shown(TrayIconKey key) const {
    auto it = m_shown.find(key);
    if (it == m_shown.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::vector<TrayMenuItem> RecordingTrayBackend::Menu(TrayIconKey key) const {
    auto it = m_menus.find(key);
    return it != m_menus.end() ? it->second : std::vector<TrayMenuItem>{};
}
