// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/status_notifier_item.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QIcon>
#include <QStyleHints>
#include <utility>

#include "system/bus_object.h"
#include "system/bus_pacing.h"
#include "system/dbus_menu.h"
#include "system/dbus_tray_types.h"

namespace {

const QString kPath = QStringLiteral("/StatusNotifierItem");
const QString kInterface = QStringLiteral("org.kde.StatusNotifierItem");

// This text has to agree with the code below: Method matches the same member names and argument
// signatures, and Properties fills in the same property names and types. A host that introspects
// the item relies on what is declared here.
const char kIntrospection[] =
    "  <interface name=\"org.kde.StatusNotifierItem\">\n"
    "    <property name=\"Category\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"Id\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"Title\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"Menu\" type=\"o\" access=\"read\"/>\n"
    "    <property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>\n"
    "    <property name=\"IconName\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "    <property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "    <property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "    <property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>\n"
    "    <method name=\"ProvideXdgActivationToken\">\n"
    "      <arg name=\"token\" type=\"s\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"ContextMenu\">\n"
    "      <arg name=\"x\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"y\" type=\"i\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"Activate\">\n"
    "      <arg name=\"x\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"y\" type=\"i\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"SecondaryActivate\">\n"
    "      <arg name=\"x\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"y\" type=\"i\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"Scroll\">\n"
    "      <arg name=\"delta\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"orientation\" type=\"s\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <signal name=\"NewTitle\"/>\n"
    "    <signal name=\"NewIcon\"/>\n"
    "    <signal name=\"NewAttentionIcon\"/>\n"
    "    <signal name=\"NewOverlayIcon\"/>\n"
    "    <signal name=\"NewToolTip\"/>\n"
    "    <signal name=\"NewStatus\">\n"
    "      <arg name=\"status\" type=\"s\"/>\n"
    "    </signal>\n"
    "  </interface>\n";

// The connection is a separate one kept by Qt under the given name, and that name is what the
// destructor needs to close it. An empty address picks the session bus.
QDBusConnection Connect(const QString& busAddress, const QString& name) {
    return busAddress.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)
                                : QDBusConnection::connectToBus(busAddress, name);
}

}  // namespace

// The item's face on the bus. Method turns a host's call into an action for the item's events, and
// PropertiesAnswer serves reads from the item's current look. It keeps only a reference to the
// item, which owns it and so must outlive it.
class StatusNotifierItem::Object final : public BusObject {
public:
    explicit Object(StatusNotifierItem& item)
        : BusObject(kIntrospection, kInterface), m_item(item) {}

private:
    // Member and signature are both checked before an argument is read, so at(0) and at(1) exist
    // wherever they are used. A call that matches nothing gets an empty MethodCall.
    MethodCall Method(const QDBusMessage& message) override {
        const QString member = message.member();
        const QString signature = message.signature();
        const QVariantList arguments = message.arguments();
        if (signature == QLatin1String("ii") && member == QLatin1String("Activate")) {
            // Activated runs here, as the call is handled, so the double-click decision rests on
            // the time of the call and not on when the returned action is run.
            return {.act = m_item.Activated()};
        }
        if (signature == QLatin1String("ii") && member == QLatin1String("SecondaryActivate")) {
            return {.act = m_item.m_events.secondaryActivated};
        }
        if (signature == QLatin1String("ii") && member == QLatin1String("ContextMenu")) {
            // The position is copied into the action, because the argument list is gone once this
            // method returns.
            return {.act = [this, at = QPoint(arguments.at(0).toInt(), arguments.at(1).toInt())] {
                m_item.m_events.menuRequested(at);
            }};
        }
        if (signature == QLatin1String("is") && member == QLatin1String("Scroll")) {
            return {.act = [] {}};  // a wheel over the icon means nothing to the program
        }
        if (signature == QLatin1String("s") &&
            member == QLatin1String("ProvideXdgActivationToken")) {
            // Lets a window the program shows next take the focus on Wayland.
            return {.act = [token = arguments.at(0).toString().toUtf8()] {
                qputenv("XDG_ACTIVATION_TOKEN", token);
            }};
        }
        return {};
    }

    // The picture, the one costly property, is drawn and encoded only when it is asked for: a
    // host reads each property with a call of its own, the tooltip at every NewToolTip.
    QVariantMap Properties(bool withPicture) const {
        const TrayLook& look = m_item.m_look;
        // An item without an icon answers with an empty list of pictures, even when the picture is
        // asked for.
        const DBusPixmaps pixmaps =
            withPicture && look.icon != nullptr ? PixmapsOf(*look.icon) : DBusPixmaps();
        // The fields follow the declared type (sa(iiay)ss): icon name, pictures, title, text. The
        // tip goes in as the title, and the text stays empty.
        const DBusToolTip tip{QString(), {}, QString::fromStdString(look.tip), QString()};
        // Get looks names up in this map, so a property declared in kIntrospection but left out
        // here would be answered as unknown. ItemIsMenu is false so that hosts send Activate for a
        // left press instead of only opening the menu.
        return {
            {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
            {QStringLiteral("Id"), QCoreApplication::applicationName()},
            {QStringLiteral("Title"), QGuiApplication::applicationDisplayName()},
            {QStringLiteral("Status"), QStringLiteral("Active")},
            {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(DBusMenu::kPath))},
            {QStringLiteral("ItemIsMenu"), false},
            {QStringLiteral("IconName"), QString()},
            {QStringLiteral("IconPixmap"), QVariant::fromValue(pixmaps)},
            {QStringLiteral("OverlayIconName"), QString()},
            {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(DBusPixmaps())},
            {QStringLiteral("AttentionIconName"), QString()},
            {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(DBusPixmaps())},
            {QStringLiteral("AttentionMovieName"), QString()},
            {QStringLiteral("ToolTip"), QVariant::fromValue(tip)},
        };
    }

    QDBusMessage PropertiesAnswer(const QDBusMessage& call) const override {
        const QVariantList arguments = call.arguments();
        // Get and GetAll both carry the interface name as their first argument, so one check
        // covers them. What matches neither below, such as Set, ends in the UnknownProperty error.
        if (arguments.isEmpty() || arguments.at(0).toString() != kInterface) {
            return call.createErrorReply(QDBusError::UnknownInterface,
                                         QStringLiteral("the item has no such interface"));
        }
        if (call.member() == QLatin1String("GetAll") && call.signature() == QLatin1String("s")) {
            return call.createReply(Properties(true));
        }
        if (call.member() == QLatin1String("Get") && call.signature() == QLatin1String("ss")) {
            const QString name = arguments.at(1).toString();
            // A read of "ToolTip" builds the map with an empty IconPixmap, which does no harm
            // because only the named entry is sent.
            const QVariantMap all = Properties(name == QLatin1String("IconPixmap"));
            if (all.contains(name)) {
                // The reply to Get is declared as a variant, so the value has to be wrapped in
                // one.
                return call.createReply(QVariant::fromValue(QDBusVariant(all.value(name))));
            }
        }
        return call.createErrorReply(QDBusError::UnknownProperty,
                                     QStringLiteral("no such property of the item to read"));
    }

    StatusNotifierItem& m_item;
};

// The initialisers lean on each other: the connection needs its name, and the menu and the pacing
// need the connection. Members are initialised in the order the class declares them, so that order
// must keep the name before the connection and the connection before those two.
StatusNotifierItem::StatusNotifierItem(Events events, const QString& busAddress)
    : m_events(std::move(events)),
      m_connectionName(NewConnectionName("tethrin-status-notifier-item")),
      m_connection(Connect(busAddress, m_connectionName)),
      m_object(std::make_unique<Object>(*this)),
      m_menu(std::make_unique<DBusMenu>(m_connection,
                                        [this](unsigned itemId) { m_events.menuChosen(itemId); })),
      m_pacing(std::make_unique<BusPacing>(m_connection, [this] { return Announce(); })) {
    // Qt can send the picture and tooltip structures only once their types are registered, so this
    // comes before a host can reach the objects.
    RegisterDBusTrayTypes();
    m_connection.registerVirtualObject(kPath, m_object.get());
    m_connection.registerVirtualObject(DBusMenu::kPath, m_menu.get());
}

// The objects leave the bus first, so that no call reaches an item being taken apart. The pacing,
// whose callback runs Announce on this item, goes next, while the connection is still open.
StatusNotifierItem::~StatusNotifierItem() {
    m_connection.unregisterObject(kPath);
    m_connection.unregisterObject(DBusMenu::kPath);
    m_pacing.reset();
    // Hosts drop the item when its connection leaves the bus.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void StatusNotifierItem::Register() {
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.kde.StatusNotifierWatcher"),
        QStringLiteral("RegisterStatusNotifierItem"));
    // The item is named by its connection's unique bus name, so it needs no well-known name of its
    // own.
    request << m_connection.baseService();
    // Whatever the watcher answers changes nothing here, and the item must never wait on it.
    m_connection.send(request);
    m_bRegistered = true;
    // Looks set before this point were held back by Announce. Taking the current one as announced
    // keeps the next Announce from signalling what the host reads anyway.
    m_announced = m_look;  // a host reads everything as it takes the item
}

// The look is stored before the offer, so Announce finds the new one whenever the pacing calls it.
// Looks set between two announcements collapse into the last: a tip that goes from "A" to "B" and
// back to "A" sends nothing.
void StatusNotifierItem::SetLook(const TrayLook& look) {
    m_look = look;
    m_pacing->Offer();
}

void StatusNotifierItem::SetMenu(const std::vector<TrayMenuItem>& items) {
    m_menu->SetItems(items);
}

// Compares the current look with the last one announced and signals only what differs. The result
// tells the pacing whether anything was sent.
bool StatusNotifierItem::Announce() {
    if (!m_bRegistered) {
        return false;  // no host to tell yet
    }
    // The icon is compared as a pointer, so a different icon object counts as new even if it holds
    // the same picture.
    const bool newIcon = m_look.icon != m_announced.icon;
    const bool newTip = m_look.tip != m_announced.tip;
    // The signals carry no values: a host answers them by reading the properties, which come from
    // m_look.
    m_announced = m_look;
    if (newIcon) {
        m_connection.send(QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("NewIcon")));
    }
    if (newTip) {
        m_connection.send(
            QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("NewToolTip")));
    }
    return newIcon || newTip;
}

// Chooses the action for a press by the time since the one before. With an interval of 400 ms,
// presses at 0, 300 and 600 ms give activated, then activatedAgain twice, because each press
// restarts the interval. The steady clock keeps a change of the system time from mattering.
std::function<void()> StatusNotifierItem::Activated() {
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::milliseconds interval(
        QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const bool again = m_lastActivate && now - *m_lastActivate < interval;
    m_lastActivate = now;
    if (!again) {
        return m_events.activated;
    }
    // Without a handler for the second press it does nothing, so a double click never runs
    // activated twice.
    return m_events.activatedAgain ? m_events.activatedAgain : [] {};
}
