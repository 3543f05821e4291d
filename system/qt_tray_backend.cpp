/*
 * Keeps a Qt tray icon and an exported menu for each key, and turns what Qt reports about them
 * into calls to TrayIconMouse, TrayIconMenuChoice and TrayHostChanged. Add and SetMenu may come in
 * either order; the later one joins the menu to the icon. Add also starts the watch for a tray
 * host, by X events on xcb and by a timer elsewhere. Each check compares Qt's answer with
 * m_bHostAvailable, which Add returns, and reports only a change.
 */
#include "system/qt_tray_backend.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <algorithm>

// Only the event's layout and its kinds; the connection stays Qt's.
#include <xcb/xcb.h>

// Requests to hide pass through to QMenu and requests to show are dropped, so popup() on this menu
// never puts a window on the screen.
void ExportedTrayMenu::setVisible(bool visible) {
    if (!visible) {
        QMenu::setVisible(false);
    }
}

namespace {

// Gives 0 for a reason that has no mouse message, and the handler connected in Add then sends
// nothing.
UINT MouseMessage(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return WM_LBUTTONDOWN;
        case QSystemTrayIcon::Context:
            return WM_RBUTTONDOWN;
        case QSystemTrayIcon::DoubleClick:
            return WM_LBUTTONDBLCLK;
        case QSystemTrayIcon::MiddleClick:
            return WM_MBUTTONDOWN;
        case QSystemTrayIcon::Unknown:
            break;
    }
    return 0;
}

}  // namespace

QtTrayBackend::QtTrayBackend() {
    m_hostCheck.setInterval(std::chrono::seconds(1));
    QObject::connect(&m_hostCheck, &QTimer::timeout, [this] { CheckTrayHost(); });
}

QtTrayBackend::~QtTrayBackend() = default;

void QtTrayBackend::Show(Icon& icon, const TrayLook& look) {
    icon.icon->setIcon(look.icon != nullptr ? *look.icon : QIcon());
    icon.icon->setToolTip(QString::fromStdString(look.tip));
}

bool QtTrayBackend::Add(TrayIconKey key, const TrayLook& look) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        return false;  // no desktop, so no notification area to find
    }
    // Finds the entry SetMenu may have made already, or makes a new one. A repeated Add reuses the
    // icon, so activated is connected once and a click is not reported twice.
    Icon& icon = m_icons[key];
    if (!icon.icon) {
        icon.icon = std::make_unique<QSystemTrayIcon>();
        QObject::connect(icon.icon.get(), &QSystemTrayIcon::activated, icon.icon.get(),
                         [key](QSystemTrayIcon::ActivationReason reason) {
                             if (const UINT message = MouseMessage(reason); message != 0) {
                                 TrayIconMouse(key, message);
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
    // The icon stays in m_icons though it is not shown, so a later Add for the same key can show
    // it. On xcb it is shown even with no host, but the result is still false.
    if (!available && QGuiApplication::platformName() != QLatin1String("xcb")) {
        return false;
    }
    icon.icon->show();
    return available;
}

void QtTrayBackend::Change(TrayIconKey key, const TrayLook& look) {
    // An entry made by SetMenu alone has no icon yet, and a change for it is ignored like one for
    // an unknown key.
    if (auto it = m_icons.find(key); it != m_icons.end() && it->second.icon) {
        Show(it->second, look);
    }
}

void QtTrayBackend::Remove(TrayIconKey key) {
    auto it = m_icons.find(key);
    if (it == m_icons.end()) {
        return;
    }
    if (it->second.icon) {
        it->second.icon->hide();
    }
    m_icons.erase(it);
    // The timer is needed only while there are icons. The next Add finds it stopped, asks for the
    // host anew and starts it again; on xcb the event filter stays installed.
    if (m_icons.empty()) {
        m_hostCheck.stop();
    }
}

void QtTrayBackend::SetMenu(TrayIconKey key, const std::vector<TrayMenuItem>& items) {
    Icon& icon = m_icons[key];
    if (!icon.menu) {
        icon.menu = std::make_unique<ExportedTrayMenu>();
    }
    // Clearing deletes the old actions and their connections with them, while the menu object,
    // which the icon points to, stays the same.
    icon.menu->clear();
    for (const TrayMenuItem& item : items) {
        // An id of 0 marks a separator; its text is not used.
        if (item.id == 0) {
            icon.menu->addSeparator();
            continue;
        }
        QAction* action = icon.menu->addAction(QString::fromStdString(item.text));
        QObject::connect(action, &QAction::triggered, action,
                         [key, id = item.id] { TrayIconMenuChoice(key, id); });
    }
    if (icon.icon) {
        icon.icon->setContextMenu(icon.menu.get());
    }
}

bool QtTrayBackend::TrayHostEvents::nativeEventFilter(const QByteArray& eventType, void* message,
                                                      qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    // The top bit of response_type only says that another client sent the event, as is usual for
    // client messages, so it is masked off before the comparison.
    switch (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7F) {
        case XCB_CLIENT_MESSAGE:
            // A new tray host's announcement: it owns the tray selection already, so asking
            // now, before Qt has seen the event, finds it.
            m_backend.CheckTrayHost();
            break;
        case XCB_DESTROY_NOTIFY:
            // Qt forgets a tray host that has gone only once it has seen this.
            QTimer::singleShot(0, [this] { m_backend.CheckTrayHost(); });
            break;
        default:
            break;
    }
    // False lets the event go on to Qt, which needs it for its own tray handling.
    return false;
}

void QtTrayBackend::WatchTrayHost() {
    if (m_hostEvents || m_hostCheck.isActive()) {
        return;
    }
    // Asked before the watch begins, so that the first check has a true value to compare with and
    // does not report the present state as a change.
    m_bHostAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_hostEvents = std::make_unique<TrayHostEvents>(*this);
        QCoreApplication::instance()->installNativeEventFilter(m_hostEvents.get());
    } else {
        m_hostCheck.start();
    }
}

// Runs for every client message or timer tick, so it must stay quiet unless the answer differs
// from the last one.
void QtTrayBackend::CheckTrayHost() {
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    if (available != m_bHostAvailable) {
        m_bHostAvailable = available;
        TrayHostChanged(available);
    }
}

std::chrono::nanoseconds QtTrayBackend::ChangePeriod() const {
    // One change per frame of the display is all anyone can see.
    qreal rate = 60;
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        // The bounds guard against odd refresh rates: 144 Hz counts as 120, a period of 8333333
        // ns, and a rate of 0 counts as 30, so the division below is never by zero.
        rate = std::clamp<qreal>(screen->refreshRate(), 30, 120);
    }
    return std::chrono::nanoseconds(static_cast<long long>(1e9 / rate));
}
