// Qt warnings fail a widget test (see gui_test_main.cpp) unless the test expects them.
#pragma once

#include <string>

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
