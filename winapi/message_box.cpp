// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/message_box.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

#include "winapi/message_box_testing.h"
#include "winapi/modal_loop.h"
#include "winapi/win_app.h"

namespace {

// Titles each message with the application's name and sends it to the newest recorder, to standard
// error or to a modal box; the answer is IDOK on every route. Recorders form a chain through
// m_pPrevious with activeRecorder at its head.
MessageBoxRecorder* activeRecorder = nullptr;

}  // namespace

MessageBoxRecorder::MessageBoxRecorder() : m_pPrevious(activeRecorder) {
    activeRecorder = this;
}

MessageBoxRecorder::~MessageBoxRecorder() {
    activeRecorder = m_pPrevious;
}

int AfxMessageBox(const CString& text, UINT type) {
    const CWinApp* app = AfxGetApp();
    // Without an application object the caption is empty.
    const CString caption = app != nullptr ? app->Title() : CString{};
    if (activeRecorder != nullptr) {
        activeRecorder->m_boxes.push_back({caption, text, type});
        return IDOK;
    }
    return ShowMessageBox(caption, text, type);
}

int AfxMessageBox(UINT stringId, UINT type) {
    // Goes through the text overload, so the recorder sees the loaded string.
    return AfxMessageBox(LoadString(stringId), type);
}

int ShowMessageBox(const CString& caption, const CString& text, UINT) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return IDOK;
    }
    // The framework showed its warning sign on every box that asked for no other.
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    // Declared after the box, so it is destroyed first and its cancel never refers to a dead box.
    ModalLoop loop([&box] { box.reject(); });
    box.exec();
    return IDOK;
}
