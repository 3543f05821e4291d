// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/notification_server.h"

#include <QAtomicInteger>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace {

// A QObject on its own thread answers D-Bus calls, while the test's thread reads and steers it
// through NotificationServer. Each Notify or CloseNotification is appended to one list under a
// mutex, and a condition variable wakes a test that waits for it. The same mutex guards the id
// counter and the replies held back. Signals go out from the service's thread, whereas held
// replies are sent from the thread that releases them.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Qt keeps connections by name for the whole process, and connecting under a name in use returns
// the existing connection, so each server takes a fresh number.
QString NextConnectionName() {
    static QAtomicInteger<int> made = 0;
    return QStringLiteral("tethrin-test-notifications-%1").arg(made.fetchAndAddRelaxed(1));
}

// image-data: width, height, row stride, alpha, bits per sample, channels, bytes.
QImage ReadPicture(const QVariant& hint) {
    // A missing hint arrives as an invalid QVariant and ends here as a null image.
    if (!hint.canConvert<QDBusArgument>()) {
        return {};
    }
    // Const, so that the reading overloads of beginStructure and endStructure are chosen.
    const QDBusArgument argument = hint.value<QDBusArgument>();
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray bytes;
    argument.beginStructure();
    argument >> width >> height >> stride >> alpha >> bits >> channels >> bytes;
    argument.endStructure();
    // Only 8-bit RGB or RGBA whose bytes cover all rows passes: 2x2 with alpha and stride 8 needs
    // 16 bytes. The product is taken in qsizetype so that large sizes do not overflow int.
    if (width <= 0 || height <= 0 || bits != 8 || channels != (alpha ? 4 : 3) ||
        bytes.size() < qsizetype(stride) * height) {
        return {};
    }
    // The QImage only borrows the buffer of the local `bytes`; copy() gives the result pixels of
    // its own.
    return QImage(reinterpret_cast<const uchar*>(bytes.constData()), width, height, stride,
                  alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
        .copy();
}

}  // namespace

class NotificationsObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QString connectionName;
    // Shared with the test's thread.
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<RecordedCall> calls;
    // While set, Notify stores its reply in `held` instead of sending it.
    bool holding = false;
    std::vector<QDBusMessage> held;

public slots:
    Q_SCRIPTABLE unsigned Notify(const QString& appName, unsigned replacesId,
                                 const QString& appIcon, const QString& summary,
                                 const QString& body, const QStringList&, const QVariantMap& hints,
                                 int expireTimeout) {
        RecordedNotify notice{appName,
                              replacesId,
                              appIcon,
                              summary,
                              body,
                              hints.contains(QStringLiteral("urgency"))
                                  ? hints.value(QStringLiteral("urgency")).toInt()
                                  : -1,
                              hints.value(QStringLiteral("desktop-entry")).toString(),
                              ReadPicture(hints.value(QStringLiteral("image-data"))),
                              expireTimeout,
                              0};
        std::lock_guard<std::mutex> hold(lock);
        // A replacement leaves the counter alone: a new notice gets 1, one replacing 1 gets 1
        // again, and the next new one gets 2.
        notice.id = replacesId != 0 ? replacesId : ++m_lastId;
        calls.push_back({RecordedCall::Kind::Notify, notice, 0});
        changed.notify_all();
        if (holding) {
            // Tells Qt not to send the return value below; the reply is built now because
            // message() is valid only during the call.
            setDelayedReply(true);
            held.push_back(message().createReply(QVariant::fromValue(notice.id)));
        }
        return notice.id;
    }

    // The lock is released before the signal is emitted, so nothing that handles it runs under the
    // lock. The signal goes out for any id, shown or not.
    Q_SCRIPTABLE void CloseNotification(unsigned id) {
        {
            std::lock_guard<std::mutex> hold(lock);
            calls.push_back({RecordedCall::Kind::Close, {}, id});
            changed.notify_all();
        }
        emit NotificationClosed(id, 3);  // closed by a call
    }

    Q_SCRIPTABLE QStringList GetCapabilities() {
        return {QStringLiteral("body"), QStringLiteral("persistence")};
    }

    // On the bus the return value comes first, then the reference parameters in order.
    Q_SCRIPTABLE QString GetServerInformation(QString& vendor, QString& version,
                                              QString& specVersion) {
        vendor = QStringLiteral("Tethrin tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("notification-server");
    }

    // Uses up an id without recording a call, so the next new notice skips it.
    unsigned NextId() {
        std::lock_guard<std::mutex> hold(lock);
        return ++m_lastId;
    }

signals:
    Q_SCRIPTABLE void NotificationClosed(unsigned id, unsigned reason);
    Q_SCRIPTABLE void ActionInvoked(unsigned id, const QString& actionKey);

private:
    unsigned m_lastId = 0;
};

NotificationServer::NotificationServer(const std::string& busAddress)
    : m_connectionName(NextConnectionName()),
      m_thread(std::make_unique<QThread>()),
      m_object(new NotificationsObject) {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(busAddress), m_connectionName);
    if (!bus.isConnected()) {
        throw std::runtime_error("cannot connect to the test bus: " +
                                 bus.lastError().message().toStdString());
    }
    m_object->connectionName = m_connectionName;
    // Exported before the name is taken, so a client that sees the name finds the object there.
    if (!bus.registerObject(kPath, m_object, QDBusConnection::ExportScriptableContents)) {
        throw std::runtime_error("cannot export the notification service: " +
                                 bus.lastError().message().toStdString());
    }
    // Without queueing, a name that already has an owner fails at once instead of being granted
    // later.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned =
        bus.interface()->registerService(kService, QDBusConnectionInterface::DontQueueService);
    if (!owned.isValid() || owned.value() != QDBusConnectionInterface::ServiceRegistered) {
        throw std::runtime_error("cannot own " + kService.toStdString());
    }
    m_object->moveToThread(m_thread.get());
    // The object is deleted as its thread finishes, so the destructor does not delete it.
    QObject::connect(m_thread.get(), &QThread::finished, m_object, &QObject::deleteLater);
    m_thread->start();
}

NotificationServer::~NotificationServer() {
    // Held callers get their answers while the connection still exists.
    ReleaseAnswers();
    {
        QDBusConnection bus(m_connectionName);
        bus.unregisterObject(kPath);
        bus.interface()->unregisterService(kService);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread->quit();
    // A QThread must not be destroyed while it runs.
    m_thread->wait();
}

std::vector<RecordedCall> NotificationServer::Calls() const {
    std::lock_guard<std::mutex> hold(m_object->lock);
    return m_object->calls;
}

std::vector<RecordedNotify> NotificationServer::Notices() const {
    std::vector<RecordedNotify> notices;
    for (const RecordedCall& call : Calls()) {
        if (call.kind == RecordedCall::Kind::Notify) {
            notices.push_back(call.notify);
        }
    }
    return notices;
}

// Counts both kinds of call since the start, not new ones: with 2 recorded, waiting for one more
// takes a count of 3. Calls already there satisfy it at once.
bool NotificationServer::WaitForCalls(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> hold(m_object->lock);
    return m_object->changed.wait_for(hold, limit, [&] { return m_object->calls.size() >= count; });
}

void NotificationServer::HoldAnswers() {
    std::lock_guard<std::mutex> hold(m_object->lock);
    m_object->holding = true;
}

void NotificationServer::ReleaseAnswers() {
    std::vector<QDBusMessage> answers;
    {
        std::lock_guard<std::mutex> hold(m_object->lock);
        m_object->holding = false;
        // Swapping under the lock empties the list, so each reply is sent once, and sending needs
        // no lock.
        answers.swap(m_object->held);
    }
    QDBusConnection bus(m_connectionName);
    for (const QDBusMessage& answer : answers) {
        bus.send(answer);
    }
}

// Blocks until the signal has been emitted on the service's thread; calling it from that thread
// would deadlock.
void NotificationServer::Dismiss(unsigned id) {
    QMetaObject::invokeMethod(
        m_object, [object = m_object, id] { emit object->NotificationClosed(id, 2); },
        Qt::BlockingQueuedConnection);
}

unsigned NotificationServer::ShowOthers() {
    return m_object->NextId();
}

#include "notification_server.moc"
