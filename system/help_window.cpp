// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/help_window.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>

#include "system/translations.h"
#include "system/window_raise.h"

namespace {

class HelpBrowser final : public QTextBrowser {
public:
    HelpBrowser() {
        // Links out of the page go to the desktop's browser; the page's own stay here.
        setOpenExternalLinks(true);
        setWindowTitle(QGuiApplication::applicationDisplayName());
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QTextBrowser::keyPressEvent(event);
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
