// SPDX-License-Identifier: GPL-3.0-or-later
// A StatusNotifierItem host for tests: a watcher that owns org.kde.StatusNotifierWatcher on a
// private session bus, says a host is registered, records the items that register and counts the
// signals they send; and a client that reads an item's properties, activates it and walks and
// clicks the menu it exports (com.canonical.dbusmenu).
//
// The watcher answers on a thread of its own, so the test may block in calls to the program while
// the program calls the watcher. Needs a QCoreApplication.
#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QString>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QThread;
class WatcherObject;

struct StatusNotifierItemAddress {
    QString service;
    QString path;
};

class StatusNotifierWatcher {
public:
    // Sole: the name is taken only if it is free. TakeOver: it is taken from the watcher that
    // has it, as a desktop's panel restarted over the old one does, with no moment without one.
    enum class Claim { Sole, TakeOver };

    // Connects to the bus and takes the watcher's name, leaving it to any later watcher that
    // takes it over; throws std::runtime_error if it cannot.
    explicit StatusNotifierWatcher(const std::string& busAddress, Claim claim = Claim::Sole);
    ~StatusNotifierWatcher();
    StatusNotifierWatcher(const StatusNotifierWatcher&) = delete;
    StatusNotifierWatcher& operator=(const StatusNotifierWatcher&) = delete;

    QDBusConnection Connection() const;
    // The first item that registered, once one has within `limit`.
    std::optional<StatusNotifierItemAddress> WaitForItem(std::chrono::milliseconds limit);
    // True once the service of the first registered item has left the bus.
    bool WaitForItemGone(std::chrono::milliseconds limit);

    struct SignalCounts {
        long item = 0;     // org.kde.StatusNotifierItem: NewIcon, NewToolTip, ...
        long icon = 0;     // of those, NewIcon
        long toolTip = 0;  // and NewToolTip
        long menu = 0;     // com.canonical.dbusmenu: LayoutUpdated, ItemsPropertiesUpdated
    };
    SignalCounts SignalsReceived() const;

private:
    static QString NextConnectionName();

    QString m_connectionName;
    std::unique_ptr<QThread> m_thread;
    WatcherObject* m_object;  // lives on m_thread, deleted there
};

// One entry of an exported menu and its children.
struct MenuEntry {
    int id = 0;
    QString label;  // without its mnemonic marks
    bool separator = false;
    bool enabled = true;
    bool visible = true;
    std::vector<MenuEntry> children;
};

struct ItemToolTip {
    QString iconName;
    QString title;
    QString text;
};

class StatusNotifierItemClient {
public:
    StatusNotifierItemClient(QDBusConnection connection, StatusNotifierItemAddress address);

    // A property of org.kde.StatusNotifierItem; invalid when the call fails.
    QVariant Property(const QString& name) const;
    std::optional<ItemToolTip> ToolTip() const;
    // The pictures of IconPixmap, largest first; empty when there are none.
    std::vector<QImage> IconPixmaps() const;
    // What a host sends for a left click and for its own menu request; true when answered.
    bool Activate(int x, int y) const;
    bool ContextMenu(int x, int y) const;

    // The exported menu's root with every level below it; nothing when there is no menu.
    std::optional<MenuEntry> MenuLayout() const;
    // Sends the "clicked" event a host sends when the user picks the entry.
    bool ClickMenuEntry(int id) const;

private:
    QString MenuPath() const;

    QDBusConnection m_connection;
    StatusNotifierItemAddress m_address;
};
