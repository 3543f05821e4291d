// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/accessible_tree.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace {

// What a widget is to a reader beyond what Qt makes of it; a child of the widget, so it goes with
// it.
class AccessibleShape final : public QObject {
public:
    // The parent link is also the lookup: ShapeOf finds the shape among the widget's children, so
    // no separate map is kept.
    explicit AccessibleShape(QWidget* widget) : QObject(widget) {}

    // While false, Qt's own child list stays in force; a shape may be there only for a parent or a
    // description.
    bool ownChildren = false;
    // A QPointer turns null when its widget is destroyed, which lets Children skip it.
    std::vector<QPointer<QWidget>> children;
    std::function<std::vector<QAccessibleInterface*>()> objects;  // children that are no widgets
    QPointer<QWidget> parent;  // where it reads, when that is not its parent widget
    std::function<QString()> describe;
};

// Null for a widget that was never given a shape; callers then fall back to what Qt does.
AccessibleShape* ShapeOf(const QObject* object) {
    for (QObject* child : object->children()) {
        if (auto* shape = dynamic_cast<AccessibleShape*>(child)) {
            return shape;
        }
    }
    return nullptr;
}

// The window test comes first, so a label shown as a top-level window reads as a window and not as
// static text.
QAccessible::Role RoleOf(const QWidget* widget) {
    if (widget->isWindow()) {
        return qobject_cast<const QDialog*>(widget) != nullptr ? QAccessible::Dialog
                                                               : QAccessible::Window;
    }
    if (qobject_cast<const QGroupBox*>(widget) != nullptr) {
        return QAccessible::Grouping;
    }
    if (qobject_cast<const QLabel*>(widget) != nullptr) {
        return QAccessible::StaticText;
    }
    return QAccessible::Client;
}

// The interface Qt hands to a reader for a widget with a shape. Each query looks the shape up
// afresh, so a later change to it takes effect without a new interface, and whatever the shape
// does not settle goes to QAccessibleWidget.
class ShapedWidget final : public QAccessibleWidget {
public:
    explicit ShapedWidget(QWidget* widget) : QAccessibleWidget(widget, RoleOf(widget)) {}

    QString text(QAccessible::Text kind) const override {
        const AccessibleShape* shape = ShapeOf(widget());
        if (kind == QAccessible::Description && shape != nullptr && shape->describe) {
            return shape->describe();
        }
        // A name set on the widget itself wins over its title or text.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const auto* group = qobject_cast<const QGroupBox*>(widget())) {
                return WithoutMnemonic(group->title());
            }
            if (const auto* label = qobject_cast<const QLabel*>(widget())) {
                // QLabel treats '&' as a mnemonic only when it has a buddy; without one it is
                // plain text, so "R&D" must stay whole.
                return label->buddy() != nullptr ? WithoutMnemonic(label->text()) : label->text();
            }
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessibleInterface* parent() const override {
        // The other half of the child list: a reader going up from a moved widget must reach the
        // container that lists it.
        if (const AccessibleShape* shape = ShapeOf(widget()); shape != nullptr && shape->parent) {
            return QAccessible::queryAccessibleInterface(shape->parent.data());
        }
        return QAccessibleWidget::parent();
    }

    int childCount() const override {
        const AccessibleShape* shape = ShapeOf(widget());
        return shape != nullptr && shape->ownChildren ? static_cast<int>(Children(*shape).size())
                                                      : QAccessibleWidget::childCount();
    }

    QAccessibleInterface* child(int index) const override {
        const AccessibleShape* shape = ShapeOf(widget());
        if (shape == nullptr || !shape->ownChildren) {
            return QAccessibleWidget::child(index);
        }
        // The list is made anew for each question and may have shrunk since childCount was asked,
        // hence the range check.
        const std::vector<QAccessibleInterface*> children = Children(*shape);
        return index >= 0 && index < static_cast<int>(children.size())
                   ? children[static_cast<std::size_t>(index)]
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const AccessibleShape* shape = ShapeOf(widget());
        if (shape == nullptr || !shape->ownChildren) {
            return QAccessibleWidget::indexOfChild(child);
        }
        const std::vector<QAccessibleInterface*> children = Children(*shape);
        // Compares pointers, which works because Qt caches one interface per widget and returns it
        // at each query.
        const auto found = std::find(children.begin(), children.end(), child);
        return found != children.end() ? static_cast<int>(found - children.begin()) : -1;
    }

private:
    // The widgets still there, or what the giver of objects gives now.
    static std::vector<QAccessibleInterface*> Children(const AccessibleShape& shape) {
        // A giver of objects takes precedence over the list of widgets.
        if (shape.objects) {
            return shape.objects();
        }
        std::vector<QAccessibleInterface*> children;
        for (const QPointer<QWidget>& child : shape.children) {
            if (child) {
                children.push_back(QAccessible::queryAccessibleInterface(child.data()));
            }
        }
        return children;
    }
};

// Null tells Qt to go on to its other factories, so widgets without a shape keep their usual
// interface.
QAccessibleInterface* ShapedInterface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    return widget != nullptr && ShapeOf(widget) != nullptr ? new ShapedWidget(widget) : nullptr;
}

// The widget's shape, made at the first call; an interface Qt made for it before then is
// dropped, so that the next one asked for has the shape.
AccessibleShape& Shape(QWidget* widget) {
    // A static's initializer runs once, so the factory is installed with the first shape and not
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(&ShapedInterface);
        return true;
    }();
    static_cast<void>(installed);
    if (AccessibleShape* shape = ShapeOf(widget)) {
        return *shape;
    }
    // The shape must exist before the query below, since the factory makes a ShapedWidget only for
    // a widget that has one. A query that still returns another kind has found an interface cached
    // earlier.
    auto* shape = new AccessibleShape(widget);
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        made != nullptr && dynamic_cast<ShapedWidget*>(made) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    return *shape;
}

}  // namespace

void SetAccessibleChildren(QWidget* container, const std::vector<QWidget*>& children) {
    AccessibleShape& shape = Shape(container);
    shape.ownChildren = true;
    shape.children.assign(children.begin(), children.end());
    for (QWidget* child : children) {
        // A widget made beside the container is redirected to it; one already inside needs no
        // redirect, and null also clears an earlier one. The call gives each child a shape either
        // way.
        Shape(child).parent = child->parentWidget() != container ? container : nullptr;
    }
}

void SetAccessibleChildren(QWidget* container,
                           std::function<std::vector<QAccessibleInterface*>()> children) {
    AccessibleShape& shape = Shape(container);
    shape.ownChildren = true;
    // Unlike the overload for widgets, this sets no parent on the children.
    shape.objects = std::move(children);
}

void SetAccessibleDescriber(QWidget* widget, std::function<QString()> describe) {
    // Replaces any earlier describer; an empty function brings back Qt's own description.
    Shape(widget).describe = std::move(describe);
}

QString WithoutMnemonic(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The character after a marker is copied unexamined: "&File" gives "File" and "A && B"
        // gives "A & B". A '&' at the very end marks nothing and is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}
