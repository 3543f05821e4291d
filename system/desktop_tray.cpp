// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/desktop_tray.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <optional>
#include <utility>

#include "system/pointer_position.h"
#include "system/status_notifier_item.h"

// Only the event's layout and its kinds; the connection stays Qt's.
#include <xcb/xcb.h>

// Shows the program's tray icons through whichever host the desktop has: as items on D-Bus while a
// StatusNotifierWatcher runs, otherwise on X as Qt's own tray icons. Each icon's look and menu are
// kept in m_icons whether or not a host is there, so Present can build either form when one comes
// or goes. Clicks and menu choices from both forms return through the same m_events, and
// hostChanged tells when a host appears or the last one goes. The menu built here is only for
// export: a request to show it is dropped, and only hiding passes through.
void ExportedTrayMenu::setVisible(bool visible) {
    if (!visible) {
        QMenu::setVisible(false);
    }
}

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// An unknown reason gives no click, and ShowOnX then reports nothing.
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

bool OnX() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Every living tray, not owned: the constructor adds its address and the destructor takes it out,
// so a tray must stay where it was built. There is no lock, so all use belongs on one thread.
std::vector<DesktopTray*> trays;

}  // namespace

DesktopTray::DesktopTray(Events events) : m_events(std::move(events)) {
    trays.push_back(this);
}

DesktopTray::~DesktopTray() {
    std::erase(trays, this);
}

// Works only through an X icon. ShowOnBus drops those, so with a watcher running this returns
// false and the caller can try another way. True means that Qt took the message, not that anyone
// saw it.
bool DesktopTray::ShowMessage(const QString& title, const QString& body, bool critical) {
    for (auto& [key, icon] : m_icons) {
        if (icon.added && icon.xembed && m_bXEmbed && QSystemTrayIcon::supportsMessages()) {
            icon.xembed->showMessage(
                title, body, critical ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information);
            return true;
        }
    }
    return false;
}

bool ShowTrayMessage(const QString& title, const QString& body, bool critical) {
    for (DesktopTray* tray : trays) {
        if (tray->ShowMessage(title, body, critical)) {
            return true;
        }
    }
    return false;
}

// Returns whether a host is there now. On false the icon is still kept, and shows once a host
// comes; only the offscreen platform keeps nothing.
bool DesktopTray::Add(TrayIconId key, const TrayLook& look) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        return false;  // no desktop, so no notification area to find
    }
    Icon& icon = m_icons[key];
    icon.look = look;
    icon.added = true;
    // Must come before Present, which chooses by the m_bWatcher found here.
    WatchTrayHost();
    Present(key, icon);
    return m_bAvailable;
}

void DesktopTray::Change(TrayIconId key, const TrayLook& look) {
    auto it = m_icons.find(key);
    if (it == m_icons.end() || !it->second.added) {
        return;
    }
    Icon& icon = it->second;
    // Each part only when it changes: a panel redraws for every one it is given.
    if (icon.xembed && look.icon != icon.look.icon) {
        // The comparison above is of pointers, not pictures, so a new picture needs a new pointer
        // to reach the X icon.
        icon.xembed->setIcon(look.icon != nullptr ? *look.icon : QIcon());
    }
    if (icon.xembed && look.tip != icon.look.tip) {
        icon.xembed->setToolTip(QString::fromStdString(look.tip));
    }
    // Stored only after the comparisons, which need the old look.
    icon.look = look;
    if (icon.item) {
        icon.item->SetLook(look);
    }
}

void DesktopTray::Remove(TrayIconId key) {
    auto it = m_icons.find(key);
    if (it == m_icons.end()) {
        return;
    }
    if (it->second.xembed) {
        it->second.xembed->hide();
    }
    // The stored menu entries go too, so an icon added again under this key needs its menu set
    // again.
    m_icons.erase(it);
}

void DesktopTray::SetMenu(TrayIconId key, const std::vector<TrayMenuItem>& items) {
    // A menu may be set before its icon is added: the entry made here has no look and stays
    // unadded, so Change and WatcherChanged pass over it until Add.
    Icon& icon = m_icons[key];
    icon.menuItems = items;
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
        // The action is also the connection's context, so clearing the menu on the next SetMenu
        // ends the old connections with their actions.
        QObject::connect(action, &QAction::triggered, action,
                         [this, key, id = item.id] { m_events.menuChosen(key, id); });
    }
    if (icon.xembed) {
        // Qt does not take ownership of the menu, so it has to live in the Icon beside the tray
        // icon.
        icon.xembed->setContextMenu(icon.menu.get());
    }
    if (icon.item) {
        icon.item->SetMenu(items);
    }
}

// The watcher wins over an X tray. With neither a watcher nor X nothing is shown, and the icon
// waits in m_icons for WatcherChanged.
void DesktopTray::Present(TrayIconId key, Icon& icon) {
    if (m_bWatcher) {
        ShowOnBus(key, icon);
    } else if (OnX()) {
        ShowOnX(key, icon);
    }
}

void DesktopTray::ShowOnBus(TrayIconId key, Icon& icon) {
    // An X icon beside the item would be the same icon twice.
    icon.xembed.reset();
    if (!icon.item) {
        icon.item = std::make_unique<StatusNotifierItem>(StatusNotifierItem::Events{
            .activated = [this, key] { m_events.clicked(key, TrayClick::Left); },
            .activatedAgain = [this, key] { m_events.clicked(key, TrayClick::Double); },
            .secondaryActivated = [this, key] { m_events.clicked(key, TrayClick::Middle); },
            .menuRequested =
                [this, key](QPoint at) {
                    if (OnX()) {
                        // The click carries no position, so the point is reported ahead of it.
                        PointerReportedAt(at);
                        m_events.clicked(key, TrayClick::Right);
                    }
                },
            .menuChosen = [this, key](unsigned itemId) { m_events.menuChosen(key, itemId); }});
        // Menu and look are in place before Register, so a host that reads the item at once finds
        // them.
        icon.item->SetMenu(icon.menuItems);
        icon.item->SetLook(icon.look);
        icon.item->Register();
    } else {
        icon.item->SetLook(icon.look);
    }
}

// Makes the X icon once, with any menu set earlier; later calls only refresh it.
void DesktopTray::ShowOnX(TrayIconId key, Icon& icon) {
    if (!icon.xembed) {
        icon.xembed = std::make_unique<QSystemTrayIcon>();
        QObject::connect(icon.xembed.get(), &QSystemTrayIcon::activated, icon.xembed.get(),
                         [this, key](QSystemTrayIcon::ActivationReason reason) {
                             if (const std::optional<TrayClick> click = ClickOf(reason)) {
                                 m_events.clicked(key, *click);
                             }
                         });
        if (icon.menu) {
            icon.xembed->setContextMenu(icon.menu.get());
        }
    }
    icon.xembed->setIcon(icon.look.icon != nullptr ? *icon.look.icon : QIcon());
    icon.xembed->setToolTip(QString::fromStdString(icon.look.tip));
    // Qt embeds it once an X tray appears, if there is none yet.
    icon.xembed->show();
}

// Always returns false, so Qt still handles every event. The mask removes the bit that marks an
// event sent by another client: a sent client message arrives as 161, and 161 & 0x7F is 33,
// XCB_CLIENT_MESSAGE. Events are not checked for concerning a tray, as CheckTrayHost reports only
// a real change.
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
    if (m_bWatching) {
        return;
    }
    m_bWatching = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        m_watcher = std::make_unique<QDBusServiceWatcher>(kWatcherService, bus,
                                                          QDBusServiceWatcher::WatchForOwnerChange);
        QObject::connect(m_watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged,
                         m_watcher.get(),
                         [this](const QString&, const QString&, const QString& owner) {
                             WatcherChanged(owner);
                         });
        // The watch tells only of changes, so the present owner is asked for once. Asking after
        // the watch is set up leaves no gap for a change to slip through, and a failed answer
        // counts as no watcher.
        const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(kWatcherService);
        m_bWatcher = owned.isValid() && owned.value();
    }
    if (OnX()) {
        m_hostEvents = std::make_unique<TrayHostEvents>(*this);
        QCoreApplication::instance()->installNativeEventFilter(m_hostEvents.get());
    }
    // Sets the baseline without an event; the first caller learns it from what Add returns.
    m_bAvailable = TrayHostNow();
}

void DesktopTray::WatcherChanged(const QString& owner) {
    // Set first, since Present and TrayHostNow both go by it. An item outlives its watcher: when
    // the owner becomes empty the icon moves to X, if there is one, and the next owner gets the
    // same item registered again.
    m_bWatcher = !owner.isEmpty();
    for (auto& [key, icon] : m_icons) {
        if (!icon.added) {
            continue;
        }
        if (m_bWatcher && icon.item) {
            // A new watcher, or one started again: it knows of no item yet.
            icon.item->Register();
        }
        Present(key, icon);
    }
    // Last, so the icons have moved before hostChanged is told.
    CheckTrayHost();
}

// While a watcher runs, m_bXEmbed keeps its last value, which cannot alter the result.
bool DesktopTray::TrayHostNow() {
    if (!m_bWatcher && OnX()) {
        m_bXEmbed = QSystemTrayIcon::isSystemTrayAvailable();
    }
    return m_bWatcher || m_bXEmbed;
}

void DesktopTray::CheckTrayHost() {
    const bool available = TrayHostNow();
    if (available != m_bAvailable) {
        // Stored before the event, so a handler that calls back in sees the new value. A watcher
        // that goes while an X tray remains leaves this true, and no event is sent.
        m_bAvailable = available;
        m_events.hostChanged(available);
    }
}
