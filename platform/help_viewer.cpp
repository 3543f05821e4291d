/*
 * Shows the program's help page through a file opener, by default the desktop's own. The
 * executable's path gives the places to look; they are tried in order, and a message lists them
 * when none opens.
 */
#include "platform/help_viewer.h"

#include <unistd.h>

#include <QDesktopServices>
#include <QUrl>
#include <filesystem>

#include "platform/message_box.h"

namespace {

std::string OwnExecutable() {
    std::error_code error;
    // With the error argument a failed read gives an empty path instead of an exception.
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

bool OpenInBrowser(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace

std::vector<std::string> HelpPageCandidates(const std::string& exePath) {
    const std::filesystem::path exe(exePath);
    const std::string name = exe.stem().string();
    const std::filesystem::path bin = exe.parent_path();
    // For /opt/bin/app these are /opt/share/doc/app/app.html and then /opt/bin/help/app.html.
    return {(bin / ".." / "share" / "doc" / name / (name + ".html")).lexically_normal().string(),
            (bin / "help" / (name + ".html")).lexically_normal().string()};
}

BrowserHelpViewer::BrowserHelpViewer(FileOpener opener, std::string exePath)
    : m_opener(opener ? std::move(opener) : FileOpener(OpenInBrowser)),
      m_strExePath(exePath.empty() ? OwnExecutable() : std::move(exePath)) {}

void BrowserHelpViewer::Show(DWORD_PTR, UINT nCmd) {
    if (nCmd == HELP_QUIT) {
        return;
    }
    // The one page is the contents and every topic.
    const std::vector<std::string> candidates = HelpPageCandidates(m_strExePath);
    for (const std::string& path : candidates) {
        // An unreadable page and a failed opener both lead on to the next candidate.
        if (access(path.c_str(), R_OK) == 0 && m_opener(path)) {
            return;
        }
    }
    CString text = "The help page could not be opened. It was looked for in:";
    for (const std::string& path : candidates) {
        text += "\n" + path;
    }
    AfxMessageBox(text, MB_OK);
}
