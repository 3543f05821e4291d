// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/dbus_tray_types.h"

#include <QDBusMetaType>
#include <QDBusVariant>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtEndian>
#include <algorithm>

namespace {

// Larger pictures only cost the bus: no panel draws an item that big.
constexpr int kLargestSize = 64;
// Asked for even when the icon does not list them: a scalable icon may list no sizes at all.
constexpr int kPanelSizes[] = {16, 22};

}  // namespace

// The order of the fields is the order on the wire, so the reader below must take them in the same
// one.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusToolTip& tip) {
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusToolTip& tip) {
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

// Nested entries come back here through Qt: each child is boxed in a variant, and marshalling that
// variant runs this operator again, down to entries without children.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutEntry& entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    // The element type is named up front, so an entry without children still writes an empty array
    // of the right type.
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayoutEntry& child : entry.children) {
        argument << QDBusVariant(QVariant::fromValue(child));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    // The loop below appends, so children left in a reused entry would stay ahead of those read.
    entry.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        entry.children.push_back(qdbus_cast<DBusMenuLayoutEntry>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEntryProperties& entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEntryProperties& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

// Qt D-Bus can carry these types in a QVariant only once their operators are registered; a list
// type needs its own registration beside that of its elements.
void RegisterDBusTrayTypes() {
    qDBusRegisterMetaType<DBusPixmap>();
    qDBusRegisterMetaType<DBusPixmaps>();
    qDBusRegisterMetaType<DBusToolTip>();
    qDBusRegisterMetaType<DBusMenuLayoutEntry>();
    qDBusRegisterMetaType<DBusMenuEntryProperties>();
    qDBusRegisterMetaType<DBusMenuEntryPropertiesList>();
}

DBusPixmaps PixmapsOf(const QIcon& icon) {
    QList<QSize> sizes;
    for (const QSize& size : icon.availableSizes()) {
        // The longer side decides: 48 by 64 stays, 32 by 128 goes.
        if (std::max(size.width(), size.height()) <= kLargestSize && !sizes.contains(size)) {
            sizes.push_back(size);
        }
    }
    for (const int side : kPanelSizes) {
        if (!sizes.contains(QSize(side, side))) {
            sizes.push_back(QSize(side, side));
        }
    }
    DBusPixmaps pixmaps;
    for (const QSize& size : sizes) {
        // The ratio of 1.0 keeps a scaled display from enlarging the picture. An icon may still
        // give less than the size asked for, so the width and height sent are the image's own.
        const QImage image =
            icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        // An icon with nothing to draw gives null images, so the list returned may be empty.
        if (image.isNull()) {
            continue;
        }
        DBusPixmap pixmap{image.width(), image.height(), {}};
        pixmap.argb.resize(qsizetype(image.width()) * image.height() * 4);
        char* out = pixmap.argb.data();
        for (int y = 0; y < image.height(); ++y) {
            // A pixel of Format_ARGB32 is one 0xAARRGGBB word in the machine's byte order.
            qToBigEndian<quint32>(image.constScanLine(y), image.width(), out);
            // Rows are packed without gaps: 22 pixels take 88 bytes, a 22 by 22 picture 1936.
            out += qsizetype(image.width()) * 4;
        }
        pixmaps.push_back(pixmap);
    }
    return pixmaps;
}
