// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/dbus_menu.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QStringList>
#include <algorithm>
#include <iterator>
#include <utility>

#include "system/dbus_tray_types.h"

namespace {

const QString kInterface = QStringLiteral("com.canonical.dbusmenu");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr unsigned kProtocolVersion = 4;

// Has to agree with kMethods, which repeats the argument types of each method, and with what
// MenuAnswer returns: a change to one needs the same change in the others.
const char kIntrospection[] =
    "  <interface name=\"com.canonical.dbusmenu\">\n"
    "    <property name=\"Version\" type=\"u\" access=\"read\"/>\n"
    "    <property name=\"TextDirection\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
    "    <method name=\"GetLayout\">\n"
    "      <arg name=\"parentId\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"recursionDepth\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"propertyNames\" type=\"as\" direction=\"in\"/>\n"
    "      <arg name=\"revision\" type=\"u\" direction=\"out\"/>\n"
    "      <arg name=\"layout\" type=\"(ia{sv}av)\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"GetGroupProperties\">\n"
    "      <arg name=\"ids\" type=\"ai\" direction=\"in\"/>\n"
    "      <arg name=\"propertyNames\" type=\"as\" direction=\"in\"/>\n"
    "      <arg name=\"properties\" type=\"a(ia{sv})\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"GetProperty\">\n"
    "      <arg name=\"id\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"value\" type=\"v\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"Event\">\n"
    "      <arg name=\"id\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"eventId\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"data\" type=\"v\" direction=\"in\"/>\n"
    "      <arg name=\"timestamp\" type=\"u\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"EventGroup\">\n"
    "      <arg name=\"events\" type=\"a(isvu)\" direction=\"in\"/>\n"
    "      <arg name=\"idErrors\" type=\"ai\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"AboutToShow\">\n"
    "      <arg name=\"id\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"needUpdate\" type=\"b\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"AboutToShowGroup\">\n"
    "      <arg name=\"ids\" type=\"ai\" direction=\"in\"/>\n"
    "      <arg name=\"updatesNeeded\" type=\"ai\" direction=\"out\"/>\n"
    "      <arg name=\"idErrors\" type=\"ai\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <signal name=\"ItemsPropertiesUpdated\">\n"
    "      <arg name=\"updatedProps\" type=\"a(ia{sv})\"/>\n"
    "      <arg name=\"removedProps\" type=\"a(ias)\"/>\n"
    "    </signal>\n"
    "    <signal name=\"LayoutUpdated\">\n"
    "      <arg name=\"revision\" type=\"u\"/>\n"
    "      <arg name=\"parent\" type=\"i\"/>\n"
    "    </signal>\n"
    "    <signal name=\"ItemActivationRequested\">\n"
    "      <arg name=\"id\" type=\"i\"/>\n"
    "      <arg name=\"timestamp\" type=\"u\"/>\n"
    "    </signal>\n"
    "  </interface>\n";

// The menu resource marks a mnemonic with '&' ("&&" for the character itself), the protocol
// with '_' ("__").
QString ProtocolLabel(const std::string& text) {
    const QString label = QString::fromStdString(text);
    QString marked;
    for (qsizetype i = 0; i < label.size(); ++i) {
        // "Save && E&xit_now" becomes "Save & E_xit__now". An '&' at the very end has no character
        // to mark, so it falls through to the last branch and is kept as it is.
        if (label[i] == '&' && i + 1 < label.size()) {
            ++i;
            marked += label[i] == '&' ? QStringLiteral("&") : QStringLiteral("_") + label[i];
        } else if (label[i] == '_') {
            marked += QStringLiteral("__");
        } else {
            marked += label[i];
        }
    }
    return marked;
}

QVariantMap Only(const QVariantMap& properties, const QStringList& names) {
    // An empty list of names asks for all the properties. A name the entry does not have is left
    // out of the result, not reported.
    if (names.isEmpty()) {
        return properties;
    }
    QVariantMap kept;
    for (const QString& name : names) {
        if (properties.contains(name)) {
            kept.insert(name, properties.value(name));
        }
    }
    return kept;
}

QVariantMap MenuProperties() {
    // The version constant is unsigned because the property is declared as "u"; an int would go
    // out as "i". The text direction is read at each call, so it follows the application's current
    // one.
    return {{QStringLiteral("Version"), kProtocolVersion},
            {QStringLiteral("TextDirection"), QGuiApplication::layoutDirection() == Qt::RightToLeft
                                                  ? QStringLiteral("rtl")
                                                  : QStringLiteral("ltr")},
            {QStringLiteral("Status"), QStringLiteral("normal")}};
}

// The events of an Event or EventGroup call, as (entry, event id).
std::vector<std::pair<int, QString>> EventsOf(const QDBusMessage& call) {
    // The arguments are taken by position without checking their count: handleMessage has already
    // matched the call's signature against kMethods.
    const QVariantList arguments = call.arguments();
    if (call.member() == QLatin1String("Event")) {
        return {{arguments.at(0).toInt(), arguments.at(1).toString()}};
    }
    std::vector<std::pair<int, QString>> events;
    // Qt hands over an array of structures undecoded, so it is walked by hand here.
    const QDBusArgument group = arguments.at(0).value<QDBusArgument>();
    group.beginArray();
    while (!group.atEnd()) {
        int entry = 0;
        QString eventId;
        QDBusVariant data;
        unsigned timestamp = 0;
        group.beginStructure();
        // The order and types must follow the signature (isvu). The data and the timestamp are not
        // used, but they have to be read to get past them.
        group >> entry >> eventId >> data >> timestamp;
        group.endStructure();
        events.emplace_back(entry, eventId);
    }
    group.endArray();
    return events;
}

// The methods of the menu with the arguments each takes.
const std::pair<const char*, const char*> kMethods[] = {
    {"GetLayout", "iias"},      {"GetGroupProperties", "aias"}, {"GetProperty", "is"},
    {"Event", "isvu"},          {"EventGroup", "a(isvu)"},      {"AboutToShow", "i"},
    {"AboutToShowGroup", "ai"},
};

}  // namespace

DBusMenu::DBusMenu(QDBusConnection connection, std::function<void(unsigned)> chosen)
    : m_connection(std::move(connection)), m_chosen(std::move(chosen)) {
    // Qt can marshal the layout and property list structures in an answer once their types are
    // registered, so this is done before any call can arrive.
    RegisterDBusTrayTypes();
}

void DBusMenu::SetItems(const std::vector<TrayMenuItem>& items) {
    // The same items again send no signal and keep the revision, so hosts are not made to fetch an
    // unchanged menu.
    if (items == m_items) {
        return;
    }
    m_items = items;
    // Raised before the signal is built, so the signal carries the same number that a GetLayout
    // made in response will return.
    ++m_revision;
    QDBusMessage changed = QDBusMessage::createSignal(kPath, kInterface, "LayoutUpdated");
    // The 0 is the root entry: the whole menu is to be read again, not one branch of it.
    changed << m_revision << 0;
    m_connection.send(changed);
}

QString DBusMenu::introspect(const QString&) const {
    return QString::fromLatin1(kIntrospection);
}

// True means the message has been answered here, be it with an error; false leaves it to Qt. The
// checks go from the interface to the method to the signature, and MenuAnswer is reached when all
// three fit.
bool DBusMenu::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage) {
        return false;
    }
    if (message.interface() == kProperties) {
        connection.send(PropertiesAnswer(message));
        return true;
    }
    if (message.interface() != kInterface) {
        return false;  // introspection and Peer are Qt's
    }
    const auto method = std::find_if(std::begin(kMethods), std::end(kMethods), [&](auto& m) {
        return message.member() == QLatin1String(m.first);
    });
    if (method == std::end(kMethods)) {
        connection.send(message.createErrorReply(
            QDBusError::UnknownMethod,
            QStringLiteral("no method %1 in the menu").arg(message.member())));
        return true;
    }
    // MenuAnswer and EventsOf rely on this check when they index and convert the arguments.
    // Without it a call with too few arguments would read past the end of the list.
    if (message.signature() != QLatin1String(method->second)) {
        connection.send(message.createErrorReply(
            QDBusError::InvalidArgs,
            QStringLiteral("%1 takes (%2)").arg(message.member(), method->second)));
        return true;
    }
    // MenuAnswer just notes the chosen commands here. The list is local, so a callback that
    // replaces the items through SetItems does not disturb the loop below.
    std::vector<unsigned> chosen;
    connection.send(MenuAnswer(message, &chosen));
    // After the answer: the host's call is over whatever the choice goes on to do.
    for (const unsigned id : chosen) {
        m_chosen(id);
    }
    return true;
}

bool DBusMenu::Known(int entry) const {
    // Entry 0 is the root and entry n is m_items[n - 1], so three items make 0 to 3 known. The
    // sign is tested first because the cast would turn a negative number into a huge one.
    return entry >= 0 && static_cast<std::size_t>(entry) <= m_items.size();
}

QVariantMap DBusMenu::Properties(int entry) const {
    if (entry == 0) {
        return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    }
    // The entry must have passed Known; the index is not checked again.
    const TrayMenuItem& item = m_items[static_cast<std::size_t>(entry - 1)];
    // An item without a command id is a separator, and has neither a label nor an enabled
    // property.
    if (item.id == 0) {
        return {{QStringLiteral("type"), QStringLiteral("separator")},
                {QStringLiteral("visible"), true}};
    }
    return {{QStringLiteral("enabled"), true},
            {QStringLiteral("label"), ProtocolLabel(item.text)},
            {QStringLiteral("visible"), true}};
}

QDBusMessage DBusMenu::PropertiesAnswer(const QDBusMessage& call) const {
    const QVariantList arguments = call.arguments();
    const QVariantMap all = MenuProperties();
    // The signature is tested before the arguments are read, so arguments.at(0) is known to exist.
    // The same order holds for Get below.
    if (call.member() == QLatin1String("GetAll") && call.signature() == QLatin1String("s") &&
        arguments.at(0).toString() == kInterface) {
        return call.createReply(all);
    }
    if (call.member() == QLatin1String("Get") && call.signature() == QLatin1String("ss") &&
        arguments.at(0).toString() == kInterface && all.contains(arguments.at(1).toString())) {
        // Get is declared to return a variant, so the value is wrapped; bare, it would go out as
        // its own type.
        return call.createReply(
            QVariant::fromValue(QDBusVariant(all.value(arguments.at(1).toString()))));
    }
    // Everything else on the properties interface ends here too: Set, another interface's name, or
    // a wrong signature.
    return call.createErrorReply(QDBusError::UnknownProperty,
                                 QStringLiteral("no such property of the menu"));
}

// Builds the answer without acting on it: commands that were clicked are added to chosen for
// handleMessage to run. The member must be one of kMethods, since whatever is not matched by name
// further up is taken for an event.
QDBusMessage DBusMenu::MenuAnswer(const QDBusMessage& call, std::vector<unsigned>* chosen) const {
    const QString member = call.member();
    const QVariantList arguments = call.arguments();
    if (member == QLatin1String("GetLayout")) {
        const int parent = arguments.at(0).toInt();
        const QStringList names = arguments.at(2).toStringList();
        // An unknown parent is not an error: it is answered with its own number and no properties
        // or children.
        DBusMenuLayoutEntry layout{parent, {}, {}};
        if (Known(parent)) {
            layout.properties = Only(Properties(parent), names);
        }
        // One level is all there is: any depth but 0 reaches every entry.
        if (parent == 0 && arguments.at(1).toInt() != 0) {
            // Counts from 1 because 0 is the root, which matches the numbering in Known and
            // Properties.
            for (std::size_t i = 1; i <= m_items.size(); ++i) {
                const int entry = static_cast<int>(i);
                layout.children.push_back({entry, Only(Properties(entry), names), {}});
            }
        }
        // Two return values, in the order the introspection declares them: the revision, then the
        // layout.
        return call.createReply({QVariant::fromValue(m_revision), QVariant::fromValue(layout)});
    }
    if (member == QLatin1String("GetGroupProperties")) {
        DBusMenuEntryPropertiesList answer;
        for (const int entry : qdbus_cast<QList<int>>(arguments.at(0))) {
            // Unknown entries are skipped, so the answer can be shorter than the list asked for.
            if (Known(entry)) {
                answer.push_back({entry, Only(Properties(entry), arguments.at(1).toStringList())});
            }
        }
        return call.createReply(QVariant::fromValue(answer));
    }
    if (member == QLatin1String("GetProperty")) {
        const int entry = arguments.at(0).toInt();
        // An unknown entry gets an empty map, so it fails the next test and shares the error for
        // an unknown property.
        const QVariantMap all = Known(entry) ? Properties(entry) : QVariantMap();
        if (!all.contains(arguments.at(1).toString())) {
            return call.createErrorReply(QDBusError::InvalidArgs,
                                         QStringLiteral("no such property of the entry"));
        }
        return call.createReply(
            QVariant::fromValue(QDBusVariant(all.value(arguments.at(1).toString()))));
    }
    if (member == QLatin1String("AboutToShow")) {
        return call.createReply(false);  // the entries never change as the menu opens
    }
    // Collects the unknown entries for both group calls, which return them as idErrors.
    QList<int> unknown;
    if (member == QLatin1String("AboutToShowGroup")) {
        for (const int entry : qdbus_cast<QList<int>>(arguments.at(0))) {
            if (!Known(entry)) {
                unknown.push_back(entry);
            }
        }
        // The first list, the entries needing an update, is empty for the same reason that
        // AboutToShow answers false.
        return call.createReply({QVariant::fromValue(QList<int>()), QVariant::fromValue(unknown)});
    }
    // Event and EventGroup: a click on an entry with a command chooses it.
    for (const auto& [entry, eventId] : EventsOf(call)) {
        // An unknown entry does not stop the loop: the other events of the group still count.
        if (!Known(entry)) {
            unknown.push_back(entry);
        } else if (entry != 0 && eventId == QLatin1String("clicked") &&
                   m_items[static_cast<std::size_t>(entry - 1)].id != 0) {
            // What is passed on is the item's command id, not its position: a click on entry 3
            // whose item has id 105 adds 105. Clicks on the root or a separator, and other events,
            // are accepted and do nothing.
            chosen->push_back(m_items[static_cast<std::size_t>(entry - 1)].id);
        }
    }
    // Event is declared without a return value, so an unknown entry goes unreported there;
    // EventGroup returns the list, empty when all were known.
    return member == QLatin1String("Event") ? call.createReply()
                                            : call.createReply(QVariant::fromValue(unknown));
}
