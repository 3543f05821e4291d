// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/qt_messages.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt messages are sorted here into those a test expects and those that fail it. Live expectations
// form a stack linked through m_pPrevious, with this pointer at the newest. FailOnQtMessage offers
// each warning to Take, which walks the stack and counts a match; the destructor then checks that
// count.
ExpectedQtWarning* expectedWarnings = nullptr;

}  // namespace

ExpectedQtWarning::ExpectedQtWarning(std::string text)
    : m_text(std::move(text)), m_pPrevious(expectedWarnings) {
    expectedWarnings = this;
}

ExpectedQtWarning::~ExpectedQtWarning() {
    // Puts back the head saved at construction, so expectations must end in the reverse order of
    // their creation, as scoped locals do.
    expectedWarnings = m_pPrevious;
    EXPECT_GT(m_nSeen, 0) << "no Qt warning containing \"" << m_text << "\"";
}

bool ExpectedQtWarning::Take(const std::string& message) {
    for (ExpectedQtWarning* each = expectedWarnings; each != nullptr; each = each->m_pPrevious) {
        if (message.find(each->m_text) != std::string::npos) {
            // Only the newest match is counted: with "bus" outside and "no bus" inside, "no bus
            // found" leaves the outer one unseen.
            ++each->m_nSeen;
            return true;
        }
    }
    return false;
}

void FailOnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray text = message.toLocal8Bit();
    if (type == QtDebugMsg || type == QtInfoMsg) {
        std::fprintf(stderr, "%s\n", text.constData());
        return;
    }
    if (type == QtWarningMsg && ExpectedQtWarning::Take(text.toStdString())) {
        return;
    }
    // Null between tests, for instance while the program sets up; the message then goes on to the
    // abort below.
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
