// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/status_notifier_watcher.h"

#include <QAtomicInteger>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Both parts of a desktop's tray host are played over D-Bus. StatusNotifierWatcher exports a
// WatcherObject, takes the watcher's name and moves the object to its own thread, where
// registrations and signals arrive. The test's thread sees them through a mutex, a condition
// variable and atomic counters. StatusNotifierItemClient makes blocking calls to one item and
// decodes the replies into pictures, a tooltip or a menu tree. A test usually waits for an item
// first, then builds the client from Connection() and the address found.
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");
// Bounds each blocking call to an item, so that a program that never answers gives an error reply
// and not a hung test.
constexpr int kCallLimitMs = 5000;

}  // namespace

// The watcher's side on the bus. Qt's tray asks for IsStatusNotifierHostRegistered through the
// introspection data, so the properties are exported with the methods.
class WatcherObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)

public:
    bool IsStatusNotifierHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList RegisteredStatusNotifierItems() const {
        std::lock_guard<std::mutex> hold(lock);
        QStringList names;
        for (const StatusNotifierItemAddress& item : items) {
            // Service and path are joined with nothing between: ":1.42" and "/StatusNotifierItem"
            // give ":1.42/StatusNotifierItem".
            names << item.service + item.path;
        }
        return names;
    }

    // Shared with the test's thread.
    mutable std::mutex lock;
    // Notified after each registration; WaitForItem sleeps on it with `lock`.
    std::condition_variable changed;
    std::vector<StatusNotifierItemAddress> items;
    // The counters are atomic because the slots raise them on the watcher's thread while
    // SignalsReceived reads them on the test's, without taking `lock`.
    QAtomicInteger<long> itemSignals = 0;
    QAtomicInteger<long> iconSignals = 0;
    QAtomicInteger<long> toolTipSignals = 0;
    QAtomicInteger<long> menuSignals = 0;

public slots:
    // The argument is the item's bus name, or its object path on the caller's own connection.
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& serviceOrPath,
                                                 const QDBusMessage& message) {
        StatusNotifierItemAddress item;
        // A bus name cannot start with a slash, so the first character tells the two forms apart.
        // "/Item" sent by ":1.42" becomes {":1.42", "/Item"}, while "org.example.App" gets the
        // standard path.
        if (serviceOrPath.startsWith('/')) {
            item = {message.service(), serviceOrPath};
        } else {
            item = {serviceOrPath, QStringLiteral("/StatusNotifierItem")};
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            // Entries are only ever added: an item that registers twice is listed twice, and one
            // that has left the bus stays, which WaitForItemGone relies on to know whom to look
            // for.
            items.push_back(item);
        }
        // The lock is released by now, so a woken waiter can take it at once, and a slot run by
        // the signal below may read the item list without deadlock.
        changed.notify_all();
        emit StatusNotifierItemRegistered(item.service + item.path);
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString&) {}

signals:
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString& item);

private slots:
    void OnItemSignal(const QDBusMessage& message) {
        ++itemSignals;
        if (message.member() == QLatin1String("NewIcon")) {
            ++iconSignals;
        } else if (message.member() == QLatin1String("NewToolTip")) {
            ++toolTipSignals;
        }
    }
    void OnMenuSignal(const QDBusMessage&) { ++menuSignals; }
};

QString StatusNotifierWatcher::NextConnectionName() {
    // Two may live at once while one takes over from the other.
    static QAtomicInteger<int> made = 0;
    // Gives the value before the increment, so names count up from 0. They must differ because
    // connectToBus hands back the existing connection when a name is already in use.
    return QStringLiteral("tethrin-test-watcher-%1").arg(made.fetchAndAddRelaxed(1));
}

StatusNotifierWatcher::StatusNotifierWatcher(const std::string& busAddress, Claim claim)
    : m_connectionName(NextConnectionName()),
      m_thread(std::make_unique<QThread>()),
      m_object(new WatcherObject) {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(busAddress), m_connectionName);
    if (!bus.isConnected()) {
        throw std::runtime_error("cannot connect to the test bus: " +
                                 bus.lastError().message().toStdString());
    }
    // QtDBus offers only slot names for a bus signal; these slots are private to the watcher.
    for (const char* name :
         {"NewTitle", "NewIcon", "NewAttentionIcon", "NewOverlayIcon", "NewToolTip", "NewStatus"}) {
        // The empty service and path match any sender and object, so signals count whether or not
        // their item has registered. Taking the whole QDBusMessage lets one slot serve signals
        // with different arguments.
        bus.connect({}, {}, kItemInterface, name, m_object, SLOT(OnItemSignal(QDBusMessage)));
    }
    for (const char* name : {"LayoutUpdated", "ItemsPropertiesUpdated"}) {
        bus.connect({}, {}, kMenuInterface, name, m_object, SLOT(OnMenuSignal(QDBusMessage)));
    }
    // Only scriptable members are exported, which keeps the two counting slots off the bus.
    if (!bus.registerObject(kWatcherPath, m_object, QDBusConnection::ExportScriptableContents)) {
        throw std::runtime_error("cannot export the watcher: " +
                                 bus.lastError().message().toStdString());
    }
    // The name is taken after the object is exported, so a program that sees the name appear finds
    // the object behind it. AllowReplacement is what lets a later TakeOver succeed. Under Sole a
    // name already held is refused at once, without queueing, and the check below throws.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned =
        bus.interface()->registerService(kWatcherService,
                                         claim == Claim::TakeOver
                                             ? QDBusConnectionInterface::ReplaceExistingService
                                             : QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::AllowReplacement);
    if (!owned.isValid() || owned.value() != QDBusConnectionInterface::ServiceRegistered) {
        throw std::runtime_error("cannot own " + kWatcherService.toStdString() + ": " +
                                 owned.error().message().toStdString());
    }
    // Qt D-Bus hangs helpers of its own under the object while it is set up, so it moves to
    // its thread only now; calls and signals are delivered in the thread it lives in then.
    m_object->moveToThread(m_thread.get());
    // The object lives on the thread, so it is deleted there as the thread finishes, not by the
    // watcher's destructor.
    QObject::connect(m_thread.get(), &QThread::finished, m_object, &QObject::deleteLater);
    m_thread->start();
}

StatusNotifierWatcher::~StatusNotifierWatcher() {
    {
        // The inner scope drops this reference before disconnectFromBus, since a connection stays
        // open while QDBusConnection objects still refer to it.
        QDBusConnection bus(m_connectionName);
        bus.unregisterObject(kWatcherPath);
        // Given back before the end, so that a watcher started next finds the name free.
        bus.interface()->unregisterService(kWatcherService);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread->quit();
    // A QThread must not be destroyed while it runs; m_thread is a member and goes right after
    // this body.
    m_thread->wait();
}

QDBusConnection StatusNotifierWatcher::Connection() const {
    return QDBusConnection(m_connectionName);
}

std::optional<StatusNotifierItemAddress> StatusNotifierWatcher::WaitForItem(
    std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(m_object->lock);
    // The condition is tested before any sleep, so an item already there returns at once and a
    // limit of zero is a plain check.
    if (!m_object->changed.wait_for(hold, limit, [this] { return !m_object->items.empty(); })) {
        return std::nullopt;
    }
    return m_object->items.front();
}

bool StatusNotifierWatcher::WaitForItemGone(std::chrono::milliseconds limit) {
    // Does not wait for a registration: with no item recorded yet the answer is false at once, so
    // call WaitForItem first.
    const std::optional<StatusNotifierItemAddress> item = WaitForItem(0ms);
    if (!item) {
        return false;
    }
    QDBusConnectionInterface* names = Connection().interface();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const QDBusReply<bool> registered = names->isServiceRegistered(item->service);
        // A failed query says nothing about the name, so it counts as still there and is tried
        // again.
        if (registered.isValid() && !registered.value()) {
            return true;
        }
        // Checked after the query, so even a limit of zero asks the bus once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
}

StatusNotifierWatcher::SignalCounts StatusNotifierWatcher::SignalsReceived() const {
    // The counters are read one after another, so the four numbers are one consistent set only
    // when no signals are arriving.
    return {m_object->itemSignals.loadRelaxed(), m_object->iconSignals.loadRelaxed(),
            m_object->toolTipSignals.loadRelaxed(), m_object->menuSignals.loadRelaxed()};
}

namespace {

// Reads an array of (width, height, bytes) from where the argument stands and leaves it just past
// the array, so callers can go on with the next field.
std::vector<QImage> ReadPixmaps(const QDBusArgument& argument) {
    std::vector<QImage> images;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
        // A 16 by 16 picture must have 16 * 16 * 4 = 1024 bytes. The cast makes the product wider
        // than int. The entry has been read whole by now, so skipping it leaves the reader at the
        // next one.
        if (width <= 0 || height <= 0 || bytes.size() != qsizetype(width) * height * 4) {
            continue;
        }
        // Each pixel is A, R, G, B in network byte order.
        QImage image(width, height, QImage::Format_ARGB32);
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x, p += 4) {
                // Built byte by byte, so the host's byte order does not matter: bytes 255, 10, 20,
                // 30 become red 10, green 20, blue 30 at alpha 255.
                image.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
            }
        }
        images.push_back(image);
    }
    argument.endArray();
    std::sort(images.begin(), images.end(),
              [](const QImage& a, const QImage& b) { return a.width() > b.width(); });
    return images;
}

QString WithoutMnemonics(const QString& label) {
    QString plain;
    for (qsizetype i = 0; i < label.size(); ++i) {
        // "_File" gives "File" and "a__b" gives "a_b". An underscore at the very end has nothing
        // to mark and is kept.
        if (label[i] == '_' && i + 1 < label.size()) {
            ++i;  // "__" is a plain underscore, "_x" marks x
        }
        plain += label[i];
    }
    return plain;
}

// Reads one (id, properties, children) structure. Each child comes wrapped in a variant holding
// the same structure, so the function calls itself for it and the whole tree is built depth first.
MenuEntry ReadMenuEntry(const QDBusArgument& argument) {
    MenuEntry entry;
    QVariantMap properties;
    argument.beginStructure();
    argument >> entry.id >> properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        entry.children.push_back(ReadMenuEntry(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    entry.label = WithoutMnemonics(properties.value("label").toString());
    entry.separator = properties.value("type").toString() == "separator";
    // Items may leave out properties that have their default value, so a missing "enabled" or
    // "visible" means true.
    entry.enabled = properties.value("enabled", true).toBool();
    entry.visible = properties.value("visible", true).toBool();
    return entry;
}

}  // namespace

StatusNotifierItemClient::StatusNotifierItemClient(QDBusConnection connection,
                                                   StatusNotifierItemAddress address)
    : m_connection(std::move(connection)), m_address(std::move(address)) {}

QVariant StatusNotifierItemClient::Property(const QString& name) const {
    QDBusMessage get =
        QDBusMessage::createMethodCall(m_address.service, m_address.path,
                                       QStringLiteral("org.freedesktop.DBus.Properties"), "Get");
    get << kItemInterface << name;
    const QDBusMessage reply = m_connection.call(get, QDBus::Block, kCallLimitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    // The reply's argument is itself a variant around the value; both layers are taken off here.
    return reply.arguments().front().value<QDBusVariant>().variant();
}

std::optional<ItemToolTip> StatusNotifierItemClient::ToolTip() const {
    const QVariant value = Property("ToolTip");
    // QtDBus leaves structures and arrays undecoded as a QDBusArgument. The invalid value of a
    // failed call does not convert and ends here too.
    if (!value.canConvert<QDBusArgument>()) {
        return std::nullopt;
    }
    // Must be const: the const overloads of beginStructure and its kin read, the others write.
    const QDBusArgument argument = value.value<QDBusArgument>();
    ItemToolTip tip;
    argument.beginStructure();
    argument >> tip.iconName;
    // The pictures are dropped, but reading them is needed to move past their array to the title.
    ReadPixmaps(argument);
    argument >> tip.title >> tip.text;
    argument.endStructure();
    return tip;
}

std::vector<QImage> StatusNotifierItemClient::IconPixmaps() const {
    const QVariant value = Property("IconPixmap");
    if (!value.canConvert<QDBusArgument>()) {
        return {};
    }
    return ReadPixmaps(value.value<QDBusArgument>());
}

bool StatusNotifierItemClient::Activate(int x, int y) const {
    QDBusMessage call = QDBusMessage::createMethodCall(m_address.service, m_address.path,
                                                       kItemInterface, "Activate");
    call << x << y;
    return m_connection.call(call, QDBus::Block, kCallLimitMs).type() == QDBusMessage::ReplyMessage;
}

bool StatusNotifierItemClient::ContextMenu(int x, int y) const {
    QDBusMessage call = QDBusMessage::createMethodCall(m_address.service, m_address.path,
                                                       kItemInterface, "ContextMenu");
    call << x << y;
    return m_connection.call(call, QDBus::Block, kCallLimitMs).type() == QDBusMessage::ReplyMessage;
}

QString StatusNotifierItemClient::MenuPath() const {
    // When the property cannot be read, the conversions give an empty path, which the callers take
    // as no menu.
    return Property("Menu").value<QDBusObjectPath>().path();
}

std::optional<MenuEntry> StatusNotifierItemClient::MenuLayout() const {
    const QString path = MenuPath();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // As a host does when the user opens the menu: tell the item first, then read the layout.
    QDBusMessage aboutToShow =
        QDBusMessage::createMethodCall(m_address.service, path, kMenuInterface, "AboutToShow");
    aboutToShow << 0;
    // Blocking, so the item can bring its menu up to date before the layout is asked for. The
    // reply is ignored: an error here does not stop the read.
    m_connection.call(aboutToShow, QDBus::Block, kCallLimitMs);

    QDBusMessage getLayout =
        QDBusMessage::createMethodCall(m_address.service, path, kMenuInterface, "GetLayout");
    // Parent 0 is the root, depth -1 asks for every level, and an empty list of names asks for all
    // properties.
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage reply = m_connection.call(getLayout, QDBus::Block, kCallLimitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        return std::nullopt;
    }
    // Argument 0 is the layout's revision number; the tree is argument 1.
    return ReadMenuEntry(reply.arguments().at(1).value<QDBusArgument>());
}

bool StatusNotifierItemClient::ClickMenuEntry(int id) const {
    const QString path = MenuPath();
    if (path.isEmpty()) {
        return false;
    }
    QDBusMessage event =
        QDBusMessage::createMethodCall(m_address.service, path, kMenuInterface, "Event");
    // The id is a MenuEntry's from MenuLayout. The event's data must travel as a variant, hence
    // the QDBusVariant; a bare 0 would be sent as an integer and change the call's signature.
    event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0))
          << 0u;  // timestamp
    return m_connection.call(event, QDBus::Block, kCallLimitMs).type() ==
           QDBusMessage::ReplyMessage;
}

#include "status_notifier_watcher.moc"
