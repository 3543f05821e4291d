// SPDX-License-Identifier: GPL-3.0-or-later
// One icon of the StatusNotifierItem protocol (KDE Plasma, GNOME with AppIndicator, the panels of
// Wayland desktops), on a connection of its own to the session bus: its picture, tooltip and menu
// as the properties a host reads, and the host's activations and menu requests told back.
//
// A host reads again on a signal, and a signal goes out only for what changed (the picture, the
// tooltip's text). Signals are paced to what the bus reads (system/bus_pacing.h): a bus that
// stops reading holds one update of the item, not all of them.
#pragma once

#include <QDBusConnection>
#include <QPoint>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "system/tray_look.h"

class BusPacing;
class DBusMenu;

class StatusNotifierItem {
public:
    // Called on the main thread.
    struct Events {
        std::function<void()> activated;  // Activate: the host's primary click
        // An Activate within the desktop's double-click interval of the one before: hosts call
        // Activate for each press, so this is the second press of a double click.
        std::function<void()> activatedAgain;
        std::function<void()> secondaryActivated;  // SecondaryActivate: its middle click
        // ContextMenu: the host asks for a menu of the item's own, at a point of the screen.
        std::function<void(QPoint)> menuRequested;
        std::function<void(unsigned itemId)> menuChosen;  // an entry of the exported menu
    };

    // Connects to the bus at `busAddress`, or to the session bus when it is empty.
    explicit StatusNotifierItem(Events events, const QString& busAddress = QString());
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // False when the bus could not be reached: the item shows nowhere.
    bool Connected() const { return m_connection.isConnected(); }
    // Asks the watcher that owns org.kde.StatusNotifierWatcher now to show the item. A watcher
    // that comes later, or comes back, knows nothing of it: it must be asked again.
    void Register();

    void SetLook(const TrayLook& look);
    void SetMenu(const std::vector<TrayMenuItem>& items);

private:
    class Object;
    // Tells hosts to read what changed since they were last told; false when nothing had.
    bool Announce();
    // An Activate now: the first press of a click or a double click's second.
    std::function<void()> Activated();

    Events m_events;
    QString m_connectionName;
    QDBusConnection m_connection;
    TrayLook m_look;       // the newest, which the properties give
    TrayLook m_announced;  // what hosts were last told to read
    bool m_bRegistered = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastActivate;
    std::unique_ptr<Object> m_object;
    std::unique_ptr<DBusMenu> m_menu;
    std::unique_ptr<BusPacing> m_pacing;
};
