// SPDX-License-Identifier: GPL-3.0-or-later
// The structures the tray's D-Bus protocols carry, as Qt D-Bus marshals them: a picture as a
// StatusNotifierItem sends it, the item's tooltip, and an entry of a com.canonical.dbusmenu
// layout with the entries below it.
#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <vector>

class QIcon;

// (iiay): width, height, and each pixel as A, R, G, B bytes, row by row.
struct DBusPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using DBusPixmaps = QList<DBusPixmap>;

// (sa(iiay)ss): an icon by name or pictures, a title and a longer text.
struct DBusToolTip {
    QString iconName;
    DBusPixmaps pixmaps;
    QString title;
    QString text;
};

// (ia{sv}av): an entry's id, its properties, and the entries below it, each in a variant.
struct DBusMenuLayoutEntry {
    int id = 0;
    QVariantMap properties;
    std::vector<DBusMenuLayoutEntry> children;
};

// (ia{sv}): an entry's id and properties, as GetGroupProperties answers.
struct DBusMenuEntryProperties {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuEntryPropertiesList = QList<DBusMenuEntryProperties>;

QDBusArgument& operator<<(QDBusArgument& argument, const DBusPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusToolTip& tip);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutEntry& entry);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutEntry& entry);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEntryProperties& entry);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEntryProperties& entry);

Q_DECLARE_METATYPE(DBusPixmap)
Q_DECLARE_METATYPE(DBusToolTip)
Q_DECLARE_METATYPE(DBusMenuLayoutEntry)
Q_DECLARE_METATYPE(DBusMenuEntryProperties)

// Before the first of them goes on a bus; again is harmless.
void RegisterDBusTrayTypes();

// The icon drawn at each size a host may pick: those it has up to 64 pixels, and 16 and 22,
// the panels' usual sizes, always among them.
DBusPixmaps PixmapsOf(const QIcon& icon);
