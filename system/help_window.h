// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own help window: an HTML page in a QTextBrowser, in the desktop's colours, with
// its pictures and the links inside it followed in the same window. Its title is the page's, in
// the user's language where a translation has it (context "HelpPage"). There is one window; a
// later Show raises it again. Escape or the close box puts it away. Needs the QApplication.
#pragma once

#include <memory>
#include <string>

class QTextBrowser;

class HelpWindow {
public:
    HelpWindow();
    ~HelpWindow();
    HelpWindow(const HelpWindow&) = delete;
    HelpWindow& operator=(const HelpWindow&) = delete;

    // Shows the page at `path` and raises the window; false when the file cannot be read.
    bool Show(const std::string& path);
    // Puts the window away, if it is shown.
    void Close();

private:
    std::unique_ptr<QTextBrowser> m_browser;  // made at the first Show
};
