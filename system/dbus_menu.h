// SPDX-License-Identifier: GPL-3.0-or-later
// A one-level menu exported as com.canonical.dbusmenu, the menu a StatusNotifierItem host draws
// for the item itself: its entries (labels with their mnemonics marked as the protocol marks
// them, separators) and a host's click on one, told back by the entry's own id.
#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QVariantMap>
#include <functional>
#include <vector>

#include "system/tray_look.h"

class DBusMenu final : public QDBusVirtualObject {
public:
    static constexpr const char* kPath = "/MenuBar";

    // Sends its signals on `connection`; `chosen` is called on the main thread.
    DBusMenu(QDBusConnection connection, std::function<void(unsigned itemId)> chosen);

    // Replaces the entries; hosts that read the old ones are told to read again.
    void SetItems(const std::vector<TrayMenuItem>& items);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    bool Known(int entry) const;
    QVariantMap Properties(int entry) const;
    QDBusMessage PropertiesAnswer(const QDBusMessage& call) const;
    // The answer to a call of one of the menu's methods with its arguments; the ids of the
    // commands it chose go into `chosen`.
    QDBusMessage MenuAnswer(const QDBusMessage& call, std::vector<unsigned>* chosen) const;

    QDBusConnection m_connection;
    std::function<void(unsigned)> m_chosen;
    std::vector<TrayMenuItem> m_items;  // entry i + 1 is m_items[i]; 0 is the root
    unsigned m_revision = 1;
};
