// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's notification area, on both tray protocols of Linux desktops:
//   StatusNotifierItem over D-Bus (system/status_notifier_item.h), wherever a watcher owns
//   org.kde.StatusNotifierWatcher on the session bus: the host draws the icon and, from the
//   exported menu, its menu. The watcher is followed as it comes, changes and goes: each new one
//   is asked to show the icons, on X and on Wayland alike;
//   XEmbed, the X11 system tray, through QSystemTrayIcon while there is no watcher: the program
//   draws its own menu there.
// Qt's QSystemTrayIcon would speak D-Bus too, but it settles once per process whether a watcher
// is there and never looks again, so it is never asked while one is: then Qt's answer stays
// "no watcher", and its icon an X one.
//
// Both end in the same clicks: a left press (Activate on D-Bus) is Left, a right press Right,
// the second press of a double click Double (on D-Bus an Activate within the double-click
// interval of the one before), the middle button (SecondaryActivate) Middle. A host's ContextMenu
// request is Right on X, at the point the host gave; elsewhere a program cannot place a menu of its
// own, and the host has the exported one, so it is nothing. Qt's X11 tray would also pop the menu
// set on its icon up itself on a right press, next to the one the program opens for Right, so the
// menu set there is one that never shows itself as a window: each right press gives exactly one
// menu.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMenu>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "system/tray_look.h"

class QDBusServiceWatcher;
class QSystemTrayIcon;
class StatusNotifierItem;

// The tray menu as Qt's icon carries it. Should Qt's icon be a D-Bus one after all (a watcher
// that came between the program's look and Qt's), Qt exports it; shown as a window (as Qt's X11
// tray does on a right press) it stays hidden: the program opens its own menu then.
class ExportedTrayMenu final : public QMenu {
public:
    void setVisible(bool visible) override;
};

enum class TrayClick { Left, Right, Double, Middle };

// The caller's name for one of its icons.
using TrayIconId = std::uint64_t;

class DesktopTray {
public:
    // Called on the main thread, from the event loop.
    struct Events {
        std::function<void(TrayIconId, TrayClick)> clicked;
        // An item of the menu the desktop drew.
        std::function<void(TrayIconId, unsigned itemId)> menuChosen;
        // The desktop gained or lost its notification area.
        std::function<void(bool available)> hostChanged;
    };

    explicit DesktopTray(Events events);
    ~DesktopTray();
    DesktopTray(const DesktopTray&) = delete;
    DesktopTray& operator=(const DesktopTray&) = delete;

    // False when the desktop has no notification area now; the icon still shows once it has,
    // and hostChanged tells of it then.
    bool Add(TrayIconId id, const TrayLook& look);
    void Change(TrayIconId id, const TrayLook& look);
    void Remove(TrayIconId id);
    // The menu a desktop that draws it itself shows for the icon.
    void SetMenu(TrayIconId id, const std::vector<TrayMenuItem>& items);
    // The shortest time between two changes worth passing on: a panel that redraws more often
    // than five times a second costs the desktop more than anyone sees of it.
    std::chrono::nanoseconds ChangePeriod() const { return std::chrono::milliseconds(200); }

    // A message from one of the icons, where the tray draws them: an icon in the X tray shows
    // one beside it; a StatusNotifierItem has none. False when no icon can show it.
    bool ShowMessage(const QString& title, const QString& body, bool critical);

private:
    struct Icon {
        TrayLook look;
        std::vector<TrayMenuItem> menuItems;
        bool added = false;
        std::unique_ptr<StatusNotifierItem> item;  // made when a watcher first shows up
        std::unique_ptr<QSystemTrayIcon> xembed;   // on X, while there is no watcher
        std::unique_ptr<ExportedTrayMenu> menu;
    };
    // Shows the icon in whichever tray there is now.
    void Present(TrayIconId id, Icon& icon);
    void ShowOnX(TrayIconId id, Icon& icon);
    void ShowOnBus(TrayIconId id, Icon& icon);
    // The X events that announce a tray host and its end say when to ask Qt about XEmbed.
    class TrayHostEvents final : public QAbstractNativeEventFilter {
    public:
        explicit TrayHostEvents(DesktopTray& tray) : m_tray(tray) {}
        bool nativeEventFilter(const QByteArray& eventType, void* message,
                               qintptr* result) override;

    private:
        DesktopTray& m_tray;
    };
    void WatchTrayHost();
    // The watcher's name has a new owner, or none: the icons move to where they now belong.
    void WatcherChanged(const QString& owner);
    // Whether there is a notification area now. Qt is asked of XEmbed only while no watcher is
    // there.
    bool TrayHostNow();
    // Tells of a change of the notification area.
    void CheckTrayHost();

    Events m_events;
    std::map<TrayIconId, Icon> m_icons;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    std::unique_ptr<TrayHostEvents> m_hostEvents;
    bool m_bWatching = false;
    bool m_bWatcher = false;    // org.kde.StatusNotifierWatcher has an owner
    bool m_bXEmbed = false;     // an X tray, as last asked while there was no watcher
    bool m_bAvailable = false;  // what hostChanged told last
};

// ShowMessage of the first of the program's trays that can show the message; false when none
// can.
bool ShowTrayMessage(const QString& title, const QString& body, bool critical);
