#include "winapi/help_viewer.h"

#include <unistd.h>

#include <QDesktopServices>
#include <QUrl>
#include <filesystem>

#include "system/user_paths.h"
#include "winapi/message_box.h"

namespace {

bool OpenInBrowser(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace

std::vector<std::string> HelpPageCandidates(const std::string& exePath) {
    const std::filesystem::path exe(exePath);
    const std::string name = exe.stem().string();
    const std::filesystem::path bin = exe.parent_path();
    return {(bin / ".." / "share" / "doc" / name / (name + ".html")).lexically_normal().string(),
            (bin / "help" / (name + ".html")).lexically_normal().string()};
}

std::vector<std::string> ReadableHelpPages(const std::string& exePath) {
    std::vector<std::string> readable;
    for (std::string& path : HelpPageCandidates(exePath)) {
        if (access(path.c_str(), R_OK) == 0) {
            readable.push_back(std::move(path));
        }
    }
    return readable;
}

BrowserHelpViewer::BrowserHelpViewer(FileOpener opener, std::string exePath)
    : m_opener(opener ? std::move(opener) : FileOpener(OpenInBrowser)),
      m_strExePath(exePath.empty() ? ExecutablePath() : std::move(exePath)) {}

void BrowserHelpViewer::Show(DWORD_PTR, UINT nCmd) {
    if (nCmd == HELP_QUIT) {
        return;
    }
    // The one page is the contents and every topic.
    for (const std::string& path : ReadableHelpPages(m_strExePath)) {
        if (m_opener(path)) {
            return;
        }
    }
    CString text = "The help page could not be opened. It was looked for in:";
    for (const std::string& path : HelpPageCandidates(m_strExePath)) {
        text += "\n" + path;
    }
    AfxMessageBox(text, MB_OK);
}
