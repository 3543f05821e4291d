#include "system/help_pages.h"

#include <unistd.h>

#include <QDesktopServices>
#include <QUrl>
#include <filesystem>
#include <utility>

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

bool OpenInDesktopBrowser(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}
