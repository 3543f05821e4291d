// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/help_window.h"

#include <QColor>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "system/help_page_objects.h"
#include "system/translations.h"
#include "system/window_raise.h"

namespace {

// The relative luminance of a colour, as the contrast of text to its background is reckoned.
double Luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double Contrast(const QColor& one, const QColor& other) {
    const double first = Luminance(one);
    const double second = Luminance(other);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The palette's link colour where it reads on the page's background, as body text should; else
// that colour taken towards the text's until it does. Dark themes often keep Qt's dark blue.
QColor LegibleLink(const QPalette& palette) {
    constexpr double kReadable = 4.5;
    const QColor base = palette.color(QPalette::Base);
    const QColor link = palette.color(QPalette::Link);
    const QColor text = palette.color(QPalette::Text);
    QColor chosen = link;
    for (int step = 1; step <= 10 && Contrast(chosen, base) < kReadable; ++step) {
        const double share = step / 10.0;
        chosen = QColor::fromRgbF(
            static_cast<float>(link.redF() + (text.redF() - link.redF()) * share),
            static_cast<float>(link.greenF() + (text.greenF() - link.greenF()) * share),
            static_cast<float>(link.blueF() + (text.blueF() - link.blueF()) * share));
    }
    return chosen;
}

// The page takes its text and background from the palette as it is drawn, but its links' colour
// is fixed when it is read: a change of the desktop's colours reads it again, where it was.
class HelpBrowser final : public QTextBrowser {
public:
    HelpBrowser() {
        // Links out of the page go to the desktop's browser; the page's own stay here.
        setOpenExternalLinks(true);
        setWindowTitle(QGuiApplication::applicationDisplayName());
        UseLinkColour();
        ExposePageObjects(this);
    }

protected:
    void changeEvent(QEvent* event) override {
        QTextBrowser::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && UseLinkColour() && !source().isEmpty()) {
            const int place = verticalScrollBar()->value();
            reload();
            verticalScrollBar()->setValue(place);
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QTextBrowser::keyPressEvent(event);
    }

private:
    // True when the colour changed.
    bool UseLinkColour() {
        const QString sheet = QString("a { color: %1; }").arg(LegibleLink(palette()).name());
        if (sheet == document()->defaultStyleSheet()) {
            return false;
        }
        document()->setDefaultStyleSheet(sheet);
        return true;
    }
};

// About 46em of the page wide, as the page lays itself out, and never beyond the screen.
QSize FirstSize(const QWidget& window) {
    QSize size(window.fontMetrics().averageCharWidth() * 100, window.fontMetrics().height() * 40);
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    }
    return size;
}

// No narrower than what the page cannot wrap (a picture, a line of an example with no blank), so
// that it opens with no scroll bar sideways where the screen has the room.
QSize WideEnough(QTextBrowser& browser) {
    QSize size = browser.size();
    const int around = browser.verticalScrollBar()->sizeHint().width() + 2 * browser.frameWidth();
    // Laid out at the width it will have: a window not yet shown has not been.
    browser.document()->setTextWidth(size.width() - around);
    const int needed = static_cast<int>(std::ceil(browser.document()->idealWidth())) + around;
    size.setWidth(std::max(size.width(), needed));
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    }
    return size;
}

}  // namespace

HelpWindow::HelpWindow() = default;
HelpWindow::~HelpWindow() = default;

bool HelpWindow::Show(const std::string& path) {
    const QFileInfo file(QString::fromStdString(path));
    if (!file.isFile() || !file.isReadable()) {
        return false;
    }
    if (!m_browser) {
        m_browser = std::make_unique<HelpBrowser>();
        m_browser->resize(FirstSize(*m_browser));
    }
    // A second Help keeps the place the reader got to in the same page.
    const QUrl page = QUrl::fromLocalFile(file.absoluteFilePath());
    if (m_browser->source().adjusted(QUrl::RemoveFragment) != page) {
        m_browser->setSource(page);
        if (!m_browser->isVisible()) {
            m_browser->resize(WideEnough(*m_browser));
        }
    }
    if (const QString title = m_browser->documentTitle(); !title.isEmpty()) {
        const std::string translated = TranslatedText("HelpPage", title.toUtf8().constData());
        m_browser->setWindowTitle(translated.empty() ? title : QString::fromStdString(translated));
    }
    m_browser->show();
    RaiseWindow(m_browser.get());
    return true;
}

void HelpWindow::Close() {
    if (m_browser) {
        m_browser->close();
    }
}
