// SPDX-License-Identifier: GPL-3.0-or-later
// Qt warnings fail a test unless the test expects them; the test mains install the handler.
#pragma once

#include <QtGlobal>
#include <string>

// A Qt warning in a test fails it; outside a test, or a fatal one, ends the run. Debug and info
// messages go to standard error.
void FailOnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);

// While one lives, Qt warnings that contain the text are expected; the test fails if none came.
class ExpectedQtWarning {
public:
    explicit ExpectedQtWarning(std::string text);
    ~ExpectedQtWarning();
    ExpectedQtWarning(const ExpectedQtWarning&) = delete;
    ExpectedQtWarning& operator=(const ExpectedQtWarning&) = delete;

    // Called by the message handler; true when the message was expected.
    static bool Take(const std::string& message);

private:
    std::string m_text;
    int m_nSeen = 0;
    ExpectedQtWarning* m_pPrevious;
};
