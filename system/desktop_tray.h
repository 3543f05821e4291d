// The desktop's notification area through QSystemTrayIcon, which speaks both tray protocols of
// Linux desktops: StatusNotifierItem over D-Bus (the host draws the icon and, from the exported
// menu, its menu) and XEmbed (the X11 system tray, where the program draws its own menu).
//
// Both end in the same clicks: a left press (Activate on D-Bus) is Left, a right press (or a
// host's ContextMenu request) Right, the second press of a double click Double, the middle
// button Middle. The menu named for an icon is exported for hosts that draw it; Qt's X11 tray
// would also pop that same menu up itself on a right press, next to the one the program opens for
// Right, so the exported menu is one that never shows itself as a window. That way each right
// press gives exactly one menu, on either protocol, without guessing which of the two Qt chose.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMenu>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "system/tray_look.h"

class QSystemTrayIcon;

// A menu that exists to be exported to hosts that draw it themselves. Shown as a window (as Qt's
// X11 tray does on a right press) it stays hidden: the program opens its own menu then.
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
    // The shortest time between two changes worth passing on: one frame of the display.
    std::chrono::nanoseconds ChangePeriod() const;

private:
    struct Icon {
        std::unique_ptr<QSystemTrayIcon> icon;
        std::unique_ptr<ExportedTrayMenu> menu;
    };
    void Show(Icon& icon, const TrayLook& look);
    // Qt tells no one when a tray comes or goes. On X the events that announce a tray host and
    // its end say when to ask; elsewhere it is asked once a second while there are icons.
    class TrayHostEvents final : public QAbstractNativeEventFilter {
    public:
        explicit TrayHostEvents(DesktopTray& tray) : m_tray(tray) {}
        bool nativeEventFilter(const QByteArray& eventType, void* message,
                               qintptr* result) override;

    private:
        DesktopTray& m_tray;
    };
    void WatchTrayHost();
    void CheckTrayHost();

    Events m_events;
    std::map<TrayIconId, Icon> m_icons;
    QTimer m_hostCheck;
    std::unique_ptr<TrayHostEvents> m_hostEvents;
    bool m_bHostAvailable = false;
};
