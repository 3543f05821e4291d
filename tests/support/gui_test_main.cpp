// Test main for the widget tests: the offscreen platform, one application object on an isolated
// profile folder, message boxes recorded instead of shown, and any Qt warning a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/message_box.h"
#include "platform/tray_shell.h"
#include "platform/win_app.h"
#include "tests/support/qt_messages.h"
#include "tests/support/recording_tray.h"
#include "tests/support/test_environment.h"

namespace {

ExpectedQtWarning* expectedWarnings = nullptr;
RecordingTrayBackend* recordedTray = nullptr;

}  // namespace

RecordingTrayBackend& RecordedTray() {
    return *recordedTray;
}

ExpectedQtWarning::ExpectedQtWarning(std::string text)
    : m_text(std::move(text)), m_pPrevious(expectedWarnings) {
    expectedWarnings = this;
}

ExpectedQtWarning::~ExpectedQtWarning() {
    expectedWarnings = m_pPrevious;
    EXPECT_GT(m_nSeen, 0) << "no Qt warning containing \"" << m_text << "\"";
}

bool ExpectedQtWarning::Take(const std::string& message) {
    for (ExpectedQtWarning* each = expectedWarnings; each != nullptr; each = each->m_pPrevious) {
        if (message.find(each->m_text) != std::string::npos) {
            ++each->m_nSeen;
            return true;
        }
    }
    return false;
}

namespace {

void FailOnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray text = message.toLocal8Bit();
    if (type == QtDebugMsg || type == QtInfoMsg) {
        std::fprintf(stderr, "%s\n", text.constData());
        return;
    }
    if (type == QtWarningMsg && ExpectedQtWarning::Take(text.toStdString())) {
        return;
    }
    if (testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
        ADD_FAILURE_AT(context.file != nullptr ? context.file : "(Qt)", context.line)
            << "unexpected Qt message: " << text.constData();
        if (type != QtFatalMsg) {
            return;
        }
    }
    // Outside a test, or fatal: there is no test to fail, so end the run.
    std::fprintf(stderr, "unexpected Qt message: %s\n", text.constData());
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string configHome = IsolateConfigHome();
    // Qt wants a private runtime folder, and warns without one.
    const std::string runtimeDir = configHome + "/runtime";
    mkdir(runtimeDir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    qInstallMessageHandler(FailOnQtMessage);
    int rc;
    {
        QApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        CWinApp app;
        MessageBoxRecorder messageBoxes;
        RecordingTrayBackend tray;
        recordedTray = &tray;
        SetTrayBackend(&tray);
        rc = RUN_ALL_TESTS();
        SetTrayBackend(nullptr);
        // Windows that ended themselves inside a handler leave their message target to this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    RemoveConfigHome(configHome);
    return rc;
}
