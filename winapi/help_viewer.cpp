// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/help_viewer.h"

#include <utility>

#include "system/help_pages.h"
#include "system/translations.h"
#include "system/user_paths.h"
#include "winapi/message_box.h"
#include "winapi/resource_text.h"

// Shows the help page by handing readable candidate paths to one opener, in order, until it
// reports success, and lists the places searched in a message box when none does. An empty opener
// is replaced by one that shows the page in m_window. The language is asked for on each Show, so a
// change applies to the next request.
BrowserHelpViewer::BrowserHelpViewer(FileOpener opener, std::string exePath)
    : m_opener(opener ? std::move(opener) : FileOpener([this](const std::string& path) {
          return m_window.Show(path);
      })),
      m_strExePath(exePath.empty() ? ExecutablePath() : std::move(exePath)) {}

void BrowserHelpViewer::Show(DWORD_PTR, UINT nCmd) {
    if (nCmd == HELP_QUIT) {
        m_window.Close();
        return;
    }
    // The one page, in the user's language where it has one, is the contents and every topic.
    for (const std::string& path : ReadableHelpPages(m_strExePath, TranslationLanguage())) {
        if (m_opener(path)) {
            return;
        }
    }
    // Reached both when no readable page was found and when the opener turned down each one.
    CString text =
        TranslateText("HelpViewer", "The help page could not be opened. It was looked for in:");
    for (const std::string& path : HelpPageCandidates(m_strExePath, TranslationLanguage())) {
        text += "\n" + path;
    }
    AfxMessageBox(text, MB_OK);
}
