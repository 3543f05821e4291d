#include "system/desktop_tray.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <algorithm>
#include <optional>
#include <utility>

// Only the event's layout and its kinds; the connection stays Qt's.
#include <xcb/xcb.h>

void ExportedTrayMenu::setVisible(bool visible) {
    if (!visible) {
        QMenu::setVisible(false);
    }
}

namespace {

std::optional<TrayClick> ClickOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return TrayClick::Left;
        case QSystemTrayIcon::Context:
            return TrayClick::Right;
        case QSystemTrayIcon::DoubleClick:
            return TrayClick::Double;
        case QSystemTrayIcon::MiddleClick:
            return TrayClick::Middle;
        case QSystemTrayIcon::Unknown:
            break;
    }
    return std::nullopt;
}

}  // namespace

DesktopTray::DesktopTray(Events events) : m_events(std::move(events)) {
    m_hostCheck.setInterval(std::chrono::seconds(1));
    QObject::connect(&m_hostCheck, &QTimer::timeout, [this] { CheckTrayHost(); });
}

DesktopTray::~DesktopTray() = default;

void DesktopTray::Show(Icon& icon, const TrayLook& look) {
    icon.icon->setIcon(look.icon != nullptr ? *look.icon : QIcon());
    icon.icon->setToolTip(QString::fromStdString(look.tip));
}

bool DesktopTray::Add(TrayIconId key, const TrayLook& look) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        return false;  // no desktop, so no notification area to find
    }
    Icon& icon = m_icons[key];
    if (!icon.icon) {
        icon.icon = std::make_unique<QSystemTrayIcon>();
        QObject::connect(icon.icon.get(), &QSystemTrayIcon::activated, icon.icon.get(),
                         [this, key](QSystemTrayIcon::ActivationReason reason) {
                             if (const std::optional<TrayClick> click = ClickOf(reason)) {
                                 m_events.clicked(key, *click);
                             }
                         });
    }
    if (icon.menu) {
        icon.icon->setContextMenu(icon.menu.get());
    }
    Show(icon, look);
    WatchTrayHost();
    // Off X, Qt's only tray is a StatusNotifierItem host; with none, showing falls back to the X
    // tray's code, which finds no tray there and only warns.
    const bool available = m_bHostAvailable;
    if (!available && QGuiApplication::platformName() != QLatin1String("xcb")) {
        return false;
    }
    icon.icon->show();
    return available;
}

void DesktopTray::Change(TrayIconId key, const TrayLook& look) {
    if (auto it = m_icons.find(key); it != m_icons.end() && it->second.icon) {
        Show(it->second, look);
    }
}

void DesktopTray::Remove(TrayIconId key) {
    auto it = m_icons.find(key);
    if (it == m_icons.end()) {
        return;
    }
    if (it->second.icon) {
        it->second.icon->hide();
    }
    m_icons.erase(it);
    if (m_icons.empty()) {
        m_hostCheck.stop();
    }
}

void DesktopTray::SetMenu(TrayIconId key, const std::vector<TrayMenuItem>& items) {
    Icon& icon = m_icons[key];
    if (!icon.menu) {
        icon.menu = std::make_unique<ExportedTrayMenu>();
    }
    icon.menu->clear();
    for (const TrayMenuItem& item : items) {
        if (item.id == 0) {
            icon.menu->addSeparator();
            continue;
        }
        QAction* action = icon.menu->addAction(QString::fromStdString(item.text));
        QObject::connect(action, &QAction::triggered, action,
                         [this, key, id = item.id] { m_events.menuChosen(key, id); });
    }
    if (icon.icon) {
        icon.icon->setContextMenu(icon.menu.get());
    }
}

bool DesktopTray::TrayHostEvents::nativeEventFilter(const QByteArray& eventType, void* message,
                                                    qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    switch (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7F) {
        case XCB_CLIENT_MESSAGE:
            // A new tray host's announcement: it owns the tray selection already, so asking
            // now, before Qt has seen the event, finds it.
            m_tray.CheckTrayHost();
            break;
        case XCB_DESTROY_NOTIFY:
            // Qt forgets a tray host that has gone only once it has seen this.
            QTimer::singleShot(0, [this] { m_tray.CheckTrayHost(); });
            break;
        default:
            break;
    }
    return false;
}

void DesktopTray::WatchTrayHost() {
    if (m_hostEvents || m_hostCheck.isActive()) {
        return;
    }
    m_bHostAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_hostEvents = std::make_unique<TrayHostEvents>(*this);
        QCoreApplication::instance()->installNativeEventFilter(m_hostEvents.get());
    } else {
        m_hostCheck.start();
    }
}

void DesktopTray::CheckTrayHost() {
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    if (available != m_bHostAvailable) {
        m_bHostAvailable = available;
        m_events.hostChanged(available);
    }
}

std::chrono::nanoseconds DesktopTray::ChangePeriod() const {
    // One change per frame of the display is all anyone can see.
    qreal rate = 60;
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        rate = std::clamp<qreal>(screen->refreshRate(), 30, 120);
    }
    return std::chrono::nanoseconds(static_cast<long long>(1e9 / rate));
}
