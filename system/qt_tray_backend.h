// The notification area through QSystemTrayIcon, which speaks both tray protocols of Linux
// desktops: StatusNotifierItem over D-Bus (the host draws the icon and, from the exported menu,
// its menu) and XEmbed (the X11 system tray, where the program draws its own menu).
//
// Both end in the same messages: a left press (Activate on D-Bus) arrives as WM_LBUTTONDOWN,
// a right press (or a host's ContextMenu request) as WM_RBUTTONDOWN, the second press of a double
// click as WM_LBUTTONDBLCLK, the middle button as WM_MBUTTONDOWN. The menu named for the icon is
// exported for hosts that draw it; Qt's X11 tray would also pop that same menu up itself on a
// right press, next to the one the program opens for WM_RBUTTONDOWN, so the exported menu is one
// that never shows itself as a window. That way each right press gives exactly one menu, on
// either protocol, without guessing which of the two Qt chose.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMenu>
#include <QTimer>
#include <map>
#include <memory>

#include "winapi/tray_shell.h"

class QSystemTrayIcon;

// A menu that exists to be exported to hosts that draw it themselves. Shown as a window (as Qt's
// X11 tray does on a right press) it stays hidden: the program opens its own menu then.
class ExportedTrayMenu final : public QMenu {
public:
    void setVisible(bool visible) override;
};

class QtTrayBackend final : public TrayBackend {
public:
    QtTrayBackend();
    ~QtTrayBackend() override;

    bool Add(TrayIconKey key, const TrayLook& look) override;
    void Change(TrayIconKey key, const TrayLook& look) override;
    void Remove(TrayIconKey key) override;
    void SetMenu(TrayIconKey key, const std::vector<TrayMenuItem>& items) override;
    std::chrono::nanoseconds ChangePeriod() const override;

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
        explicit TrayHostEvents(QtTrayBackend& backend) : m_backend(backend) {}
        bool nativeEventFilter(const QByteArray& eventType, void* message,
                               qintptr* result) override;

    private:
        QtTrayBackend& m_backend;
    };
    void WatchTrayHost();
    void CheckTrayHost();

    std::map<TrayIconKey, Icon> m_icons;
    QTimer m_hostCheck;
    std::unique_ptr<TrayHostEvents> m_hostEvents;
    bool m_bHostAvailable = false;
};
