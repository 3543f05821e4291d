// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/accessibility_bus.h"

#include <signal.h>

#include <QAtomicInteger>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Starts an accessibility bus inside a desktop session and reads a program's windows from it as a
// tree of AccessibleNode values. The constructor runs the launcher, asks the session bus for the
// new bus's address and opens a named connection that later reads look up by that name.
// WaitForTree polls ReadTree, which finds the application by process id and lets ReadNode copy its
// objects recursively through blocking D-Bus calls. The result is a snapshot: it does not follow
// later changes in the program.
constexpr int kCallLimitMs = 5000;
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
// Bits of AT-SPI's state set.
constexpr int kStateChecked = 4;
constexpr int kStateFocusable = 11;
constexpr int kStateFocused = 12;
constexpr int kStateShowing = 25;
// AT-SPI's relation of an object to those that label it.
constexpr quint32 kRelationLabelledBy = 2;
// Deeper than any window of the program; a bound against a tree that loops.
constexpr int kDeepest = 40;

using Reference = std::pair<QString, QString>;  // the object's bus name and path

// Blocks for up to kCallLimitMs. An error, a timeout and a reply without arguments all become
// nullopt, so callers may take arguments().at(0) without checking the count.
std::optional<QDBusMessage> Call(const QDBusConnection& bus, const QString& service,
                                 const QString& path, const QString& interface,
                                 const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    QDBusMessage reply = bus.call(call, QDBus::Block, kCallLimitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return reply;
}

// The reply is an array of structures, each a bus name and an object path. A failed call looks the
// same as an object without children.
std::vector<Reference> Children(const QDBusConnection& bus, const Reference& object) {
    std::vector<Reference> children;
    const std::optional<QDBusMessage> reply =
        Call(bus, object.first, object.second, kAccessible, "GetChildren");
    if (!reply) {
        return children;
    }
    // Must stay const: QDBusArgument overloads its begin and end functions, and the const ones
    // read while the others write.
    const auto list = reply->arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        children.emplace_back(service, path.path());
    }
    list.endArray();
    return children;
}

// Returns the state set as 32-bit words, lowest bits first, for Has to test. It is empty if the
// call fails, which makes every state read as unset.
std::vector<quint32> States(const QDBusConnection& bus, const Reference& object) {
    std::vector<quint32> words;
    const std::optional<QDBusMessage> reply =
        Call(bus, object.first, object.second, kAccessible, "GetState");
    if (!reply) {
        return words;
    }
    const auto list = reply->arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        quint32 word = 0;
        list >> word;
        words.push_back(word);
    }
    list.endArray();
    return words;
}

std::optional<QString> Text(const QDBusConnection& bus, const Reference& object,
                            const QString& property) {
    const std::optional<QDBusMessage> reply =
        Call(bus, object.first, object.second, "org.freedesktop.DBus.Properties", "Get",
             {kAccessible, property});
    if (!reply) {
        return std::nullopt;
    }
    // Properties.Get wraps its result in a D-Bus variant, which has to be unwrapped before the
    // string can be read.
    return reply->arguments().at(0).value<QDBusVariant>().variant().toString();
}

std::optional<QString> Name(const QDBusConnection& bus, const Reference& object) {
    return Text(bus, object, QStringLiteral("Name"));
}

// Gives a null rectangle when the object does not answer, for example because it has no Component
// interface.
QRect Extents(const QDBusConnection& bus, const Reference& object) {
    // The type matters as well as the value: Qt derives the D-Bus signature from it, and
    // GetExtents expects an unsigned 32-bit integer.
    constexpr quint32 kScreenCoordinates = 0;
    const std::optional<QDBusMessage> reply =
        Call(bus, object.first, object.second, "org.a11y.atspi.Component", "GetExtents",
             {kScreenCoordinates});
    if (!reply) {
        return {};
    }
    const auto box = reply->arguments().at(0).value<QDBusArgument>();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return {x, y, width, height};
}

// Walks an array of relations, each a type followed by an array of target objects, and returns the
// names of the labelling objects. A label whose name cannot be read still adds an empty string, so
// the count of labels stays right.
std::vector<QString> LabelledBy(const QDBusConnection& bus, const Reference& object) {
    std::vector<Reference> labels;
    const std::optional<QDBusMessage> reply =
        Call(bus, object.first, object.second, kAccessible, "GetRelationSet");
    if (!reply) {
        return {};
    }
    const auto relations = reply->arguments().at(0).value<QDBusArgument>();
    relations.beginArray();
    while (!relations.atEnd()) {
        quint32 type = 0;
        relations.beginStructure();
        relations >> type;
        relations.beginArray();
        while (!relations.atEnd()) {
            QString service;
            QDBusObjectPath path;
            relations.beginStructure();
            relations >> service >> path;
            relations.endStructure();
            // Targets of other relations are read too and then dropped, because the argument is a
            // stream and the next relation starts only after them.
            if (type == kRelationLabelledBy) {
                labels.emplace_back(service, path.path());
            }
        }
        relations.endArray();
        relations.endStructure();
    }
    relations.endArray();
    std::vector<QString> names;
    for (const Reference& label : labels) {
        names.push_back(Name(bus, label).value_or(QString()));
    }
    return names;
}

// Bits are numbered across the words: bit 25 is in word 0, while bit 40 would be bit 8 of word 1.
// A bit beyond the words received counts as unset.
bool Has(const std::vector<quint32>& states, int bit) {
    const auto word = static_cast<std::size_t>(bit / 32);
    return word < states.size() && (states[word] & (1u << (bit % 32))) != 0;
}

// Only a missing role or name makes the node fail; any other part that cannot be read is left
// empty or false.
std::optional<AccessibleNode> ReadNode(const QDBusConnection& bus, const Reference& object,
                                       int depth) {
    const std::optional<QDBusMessage> role =
        Call(bus, object.first, object.second, kAccessible, "GetRoleName");
    std::optional<QString> name = Name(bus, object);
    if (!role || !name) {
        return std::nullopt;  // gone while it was read
    }
    AccessibleNode node;
    node.role = role->arguments().at(0).toString();
    node.name = std::move(*name);
    node.description = Text(bus, object, QStringLiteral("Description")).value_or(QString());
    node.extents = Extents(bus, object);
    const std::vector<quint32> states = States(bus, object);
    node.checked = Has(states, kStateChecked);
    node.focused = Has(states, kStateFocused);
    node.focusable = Has(states, kStateFocusable);
    node.showing = Has(states, kStateShowing);
    node.labelledBy = LabelledBy(bus, object);
    // The application is at depth 0, so nodes at depth 40 are still read but their children are
    // not.
    if (depth < kDeepest) {
        for (const Reference& child : Children(bus, object)) {
            // A child that vanishes during the read is left out, and its siblings are kept.
            if (std::optional<AccessibleNode> read = ReadNode(bus, child, depth + 1)) {
                node.children.push_back(std::move(*read));
            }
        }
    }
    return node;
}

// Visits a node before its children, so matches come in tree order. It goes on below a match, so
// nested matches are found as well.
void Collect(const AccessibleNode& node, const std::function<bool(const AccessibleNode&)>& wanted,
             std::vector<const AccessibleNode*>* found) {
    if (wanted(node)) {
        found->push_back(&node);
    }
    for (const AccessibleNode& child : node.children) {
        Collect(child, wanted, found);
    }
}

// Qt keeps connections by name for the whole process, so each bus object needs a name of its own;
// the counter gives endings 0, 1, 2 and so on.
QString NextConnectionName() {
    static QAtomicInteger<int> made = 0;
    return QStringLiteral("tethrin-test-accessibility-%1").arg(made.fetchAndAddRelaxed(1));
}

}  // namespace

// Writes one line per node, indented two spaces per level. A ticked box at depth 1 might read: two
// spaces, then check box "Automatic" [checked] [focusable]. Extents and the showing state are not
// printed.
std::string Describe(const AccessibleNode& node, int depth) {
    std::string text = std::string(static_cast<std::size_t>(depth) * 2, ' ') +
                       node.role.toStdString() + " \"" + node.name.toStdString() + "\"" +
                       (node.checked ? " [checked]" : "") + (node.focusable ? " [focusable]" : "") +
                       (node.focused ? " [focused]" : "");
    for (const QString& label : node.labelledBy) {
        text += " (labelled by \"" + label.toStdString() + "\")";
    }
    if (!node.description.isEmpty()) {
        text += " described as \"" + node.description.toStdString() + "\"";
    }
    text += "\n";
    for (const AccessibleNode& child : node.children) {
        text += Describe(child, depth + 1);
    }
    return text;
}

// The pointers refer into the caller's tree, so it must outlive them and stay unchanged; do not
// pass a temporary.
std::vector<const AccessibleNode*> FindNodes(
    const AccessibleNode& node, const std::function<bool(const AccessibleNode&)>& wanted) {
    std::vector<const AccessibleNode*> found;
    Collect(node, wanted, &found);
    return found;
}

AccessibilityBus::AccessibilityBus(const DesktopSession& session)
    : m_connectionName(NextConnectionName()) {
    // HOME and XDG_RUNTIME_DIR in the session's folder: the bus's socket is the session's own.
    m_launcher = std::make_unique<ProgramProcess>(
        "/usr/libexec/at-spi-bus-launcher", session.Folder(),
        ProgramOptions{{"--launch-immediately"}, session.Environment(), "atspi-"});
    const QString sessionName = m_connectionName + "-session";
    QString address;
    {
        const QDBusConnection sessionBus = QDBusConnection::connectToBus(
            QString::fromStdString(session.Bus().Address()), sessionName);
        // The launcher needs time to claim its name on the session bus, so failed calls are
        // repeated. The deadline is checked between calls only, so a slow last call can run past
        // the 10 seconds.
        const auto deadline = Clock::now() + 10s;
        while (address.isEmpty() && Clock::now() < deadline) {
            const std::optional<QDBusMessage> reply =
                Call(sessionBus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
            if (reply) {
                address = reply->arguments().at(0).toString();
            } else {
                std::this_thread::sleep_for(20ms);
            }
        }
    }
    // Comes after the block because Qt closes a connection only when no QDBusConnection object
    // refers to it any longer.
    QDBusConnection::disconnectFromBus(sessionName);
    if (address.isEmpty()) {
        throw std::runtime_error("at-spi-bus-launcher offered no bus:\n" +
                                 m_launcher->StandardError());
    }
    // The temporary object may go: Qt keeps the connection open under m_connectionName until the
    // destructor disconnects it.
    if (!QDBusConnection::connectToBus(address, m_connectionName).isConnected()) {
        throw std::runtime_error("cannot connect to the accessibility bus " +
                                 address.toStdString());
    }
}

AccessibilityBus::~AccessibilityBus() {
    QDBusConnection::disconnectFromBus(m_connectionName);
    // The launcher ends the bus it started (and the registry with it) when asked to end.
    m_launcher->Signal(SIGTERM);
    m_launcher->WaitForExit(5s);
}

// To be added to the environment of the program being tested. The second variable turns on Qt's
// accessibility bridge even when no assistive technology has asked for it.
std::vector<std::string> AccessibilityBus::ProgramEnvironment() {
    return {"QT_ACCESSIBILITY=1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"};
}

// Returns as soon as a tree satisfies wanted. At the limit it returns the last tree read, which
// did not satisfy it, so that the caller can describe what was there; a value alone is therefore
// no proof of success. It is nullopt if the process never showed a tree. At least one read is
// made, even with a limit of zero.
std::optional<AccessibleNode> AccessibilityBus::WaitForTree(
    pid_t pid, const std::function<bool(const AccessibleNode&)>& wanted,
    std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    std::optional<AccessibleNode> tree;
    for (;;) {
        if (std::optional<AccessibleNode> read = ReadTree(pid)) {
            // Replaced only by a successful read, so an earlier tree survives if the program goes
            // away.
            tree = std::move(read);
            if (wanted(*tree)) {
                return tree;
            }
        }
        if (Clock::now() >= deadline) {
            return tree;
        }
        std::this_thread::sleep_for(50ms);
    }
}

std::optional<AccessibleNode> AccessibilityBus::ReadTree(pid_t pid) {
    // Looks up the connection the constructor opened under this name; it does not open a new one.
    const QDBusConnection bus(m_connectionName);
    // The registry knows every application that has registered; the bus knows their processes.
    for (const Reference& application : Children(bus, {"org.a11y.atspi.Registry", kRoot})) {
        // The registry gives only bus names, so the bus daemon is asked which process owns each
        // one. An application that has left gives no reply and is passed over.
        const std::optional<QDBusMessage> owner =
            Call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "GetConnectionUnixProcessID", {application.first});
        if (owner && owner->arguments().at(0).toUInt() == static_cast<quint32>(pid)) {
            return ReadNode(bus, application, 0);
        }
    }
    return std::nullopt;
}
