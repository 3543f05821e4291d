// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/help_page_objects.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QWindow>
#include <vector>

#include "system/accessible_tree.h"

namespace {

// Turns a text browser's document into accessible objects for its links and pictures. ObjectsOf
// scans the document into plain records, PageObjects wraps each in an interface registered with Qt
// and keeps the list until the contents change, and ExposePageObjects offers that list as the
// viewport's children. An interface finds its place on screen, and the link to press, from
// character positions in the document, so it holds good only for the text it was made from. Every
// change of contents therefore drops the whole set, and the next request builds it anew.
struct PageObject {
    QAccessible::Role role;  // Link or Graphic
    QString name;
    QString href;
    int position;
    int length;
};

// What the page holds, in its order: a link's fragments joined into one link.
std::vector<PageObject> ObjectsOf(const QTextDocument& document) {
    std::vector<PageObject> objects;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Tested before the anchor, so a picture inside a link is listed as a picture alone,
            // and it also ends the joining of the link text around it.
            if (format.isImageFormat()) {
                objects.push_back(
                    {QAccessible::Graphic,
                     format.property(QTextFormat::ImageAltText).toString().simplified(),
                     {},
                     fragment.position(),
                     fragment.length()});
            } else if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                PageObject* last = objects.empty() ? nullptr : &objects.back();
                // Formatting splits a link into fragments: one at position 10 of length 4 is
                // joined by one at 14 with the same target, if that starts exactly where it ended.
                // Two links to one target with text between them stay apart.
                if (last != nullptr && last->role == QAccessible::Link &&
                    last->href == format.anchorHref() &&
                    last->position + last->length == fragment.position()) {
                    last->name += fragment.text();
                    last->length += fragment.length();
                } else {
                    objects.push_back({QAccessible::Link, fragment.text(), format.anchorHref(),
                                       fragment.position(), fragment.length()});
                }
            }
        }
    }
    // Only after the joining: trimming each fragment would lose the space at a seam, making "see "
    // and "this" into "seethis".
    for (PageObject& object : objects) {
        object.name = object.name.simplified();
    }
    return objects;
}

class PageObjectInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PageObjectInterface(QTextBrowser* browser, PageObject object)
        : m_browser(browser), m_object(std::move(object)) {}

    // There is no QObject behind a link or picture, so validity hangs on the browser; the QPointer
    // turns null when it is destroyed, and the methods that use it check for that.
    bool isValid() const override { return !m_browser.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_browser ? m_browser->window()->windowHandle() : nullptr;
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // The viewport, not the browser itself, to match where ExposePageObjects hangs these children.
    QAccessibleInterface* parent() const override {
        return m_browser ? QAccessible::queryAccessibleInterface(m_browser->viewport()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? m_object.name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_browser) {
            return {};
        }
        QTextCursor cursor(m_browser->document());
        cursor.setPosition(m_object.position);
        const QRect first = m_browser->cursorRect(cursor);
        cursor.setPosition(m_object.position + m_object.length);
        const QRect end = m_browser->cursorRect(cursor);
        // When start and end are on one line, the two cursor rectangles are united to span the
        // text. A link that wraps has its end at another top, and then only the cursor's place at
        // its start is given.
        const QRect place = end.top() == first.top() ? first.united(end) : first;
        return QRect(m_browser->viewport()->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return m_object.role; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.linked = m_object.role == QAccessible::Link;
        state.focusable = m_object.role == QAccessible::Link;
        return state;
    }
    // Pictures offer no action interface, so a reader has nothing to press on them.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface && m_object.role == QAccessible::Link
                   ? static_cast<QAccessibleActionInterface*>(this)
                   : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action != pressAction() || !m_browser) {
            return;
        }
        // As a user does it: the link chosen, then Enter on it.
        QTextCursor cursor(m_browser->document());
        cursor.setPosition(m_object.position);
        // Keeping the anchor selects the link's whole text, which is what the browser acts on when
        // Enter comes.
        cursor.setPosition(m_object.position + m_object.length, QTextCursor::KeepAnchor);
        m_browser->setTextCursor(cursor);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Delivered before the call returns: a new page loaded by it changes the contents, which
        // can delete this very interface. Touch no member after this line.
        QApplication::sendEvent(m_browser, &enter);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTextBrowser> m_browser;
    PageObject m_object;
};

// The interfaces of the page now shown, made when a reader first asks after a change.
class PageObjects final : public QObject {
public:
    explicit PageObjects(QTextBrowser* browser) : QObject(browser), m_browser(browser) {
        connect(browser->document(), &QTextDocument::contentsChanged, this, [this] {
            // Read before Drop, which clears it. The old interfaces must also be gone before the
            // event is sent, so that a reader asking in answer to it gets the new ones.
            const bool told = m_made;
            Drop();
            // A reader that had read the page's objects reads them again.
            if (told) {
                QAccessibleEvent reordered(m_browser->viewport(), QAccessible::ObjectReorder);
                QAccessible::updateAccessibility(&reordered);
            }
        });
    }
    // As a child of the browser this is deleted during the browser's own destruction, so Drop must
    // not use m_browser.
    ~PageObjects() override { Drop(); }

    std::vector<QAccessibleInterface*> Interfaces() {
        if (!m_made) {
            for (PageObject& object : ObjectsOf(*m_browser->document())) {
                auto* made = new PageObjectInterface(m_browser, std::move(object));
                // Registering hands the interface to Qt, which then owns it; Drop has to delete it
                // by its id, not with delete.
                QAccessible::registerAccessibleInterface(made);
                m_interfaces.push_back(made);
            }
            m_made = true;
        }
        return m_interfaces;
    }

private:
    void Drop() {
        for (QAccessibleInterface* made : m_interfaces) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        }
        m_interfaces.clear();
        m_made = false;
    }

    QTextBrowser* m_browser;
    std::vector<QAccessibleInterface*> m_interfaces;
    // Kept apart from the list being empty, so that a page without links or pictures is not
    // scanned at each request.
    bool m_made = false;
};

}  // namespace

void ExposePageObjects(QTextBrowser* browser) {
    // Owned by the browser through its QObject parent, which keeps the pointer captured below
    // alive as long as the browser.
    auto* objects = new PageObjects(browser);
    SetAccessibleChildren(browser->viewport(), [objects] { return objects->Interfaces(); });
}
