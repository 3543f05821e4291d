/*
 * Holds the application's title and profile path and passes help requests to a viewer.
 * Construction works out the path once and makes the object current; destruction puts the previous
 * one back, so nested objects must go in reverse order. The profile methods hand the stored path
 * to the private profile functions.
 */
#include "platform/win_app.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/private_profile.h"

namespace {

constexpr UINT kAppTitleStringId = 0xE000;
// Room for 4095 characters, as the profile operations always had.
constexpr DWORD kProfileStringBuffer = 4096;

std::atomic<CWinApp*> currentApp{nullptr};
HelpViewer* helpViewer = nullptr;

// The executable's file name without its folder and its extension.
std::string ExecutableName() {
    std::string path(4096, '\0');
    // readlink writes no terminator, so the string is cut to the returned count; a failure leaves
    // it empty.
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    std::string name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    // A leading dot doesn't start an extension: "tool.bin" becomes "tool", but ".tool" stays
    // whole.
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return home;
    }
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // A user without an entry also gives 0, with found left null, so both are checked.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return "/";
}

// The XDG rule: an empty or relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
std::string ConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    return HomeFolder() + "/.config";
}

}  // namespace

// The exchange comes last, so AfxGetApp can return this object only once its title and path are
// set.
CWinApp::CWinApp(const char* appName)
    : m_strTitle(appName != nullptr ? CString(appName) : LoadString(kAppTitleStringId)),
      m_strProfilePath(ConfigFolder() + "/" + ExecutableName() + ".INI"),
      m_pPrevious(currentApp.exchange(this)) {}

CWinApp::~CWinApp() {
    currentApp.store(m_pPrevious);
}

CWinApp* AfxGetApp() {
    return currentApp.load();
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

CString CWinApp::GetProfileString(const char* section, const char* entry,
                                  const char* defaultText) const {
    char buffer[kProfileStringBuffer];
    GetPrivateProfileString(section, entry, defaultText != nullptr ? defaultText : "", buffer,
                            kProfileStringBuffer, m_strProfilePath.c_str());
    // The call terminates the buffer even when the file or key is absent.
    return buffer;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const {
    return GetPrivateProfileInt(section, entry, defaultValue, m_strProfilePath.c_str());
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) const {
    return WritePrivateProfileString(section, entry, value, m_strProfilePath.c_str());
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) const {
    // The longest 32-bit value, -2147483648, needs 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WritePrivateProfileString(section, entry, text, m_strProfilePath.c_str());
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    // Without a viewer the request is dropped.
    if (helpViewer != nullptr) {
        helpViewer->Show(dwData, nCmd);
    }
}

void CWinApp::OnHelp() {
    WinHelp(0, HELP_FINDER);
}

// Returns the former viewer so that the caller can put it back; neither is deleted here, and null
// turns help off.
HelpViewer* SetHelpViewer(HelpViewer* viewer) {
    HelpViewer* previous = helpViewer;
    helpViewer = viewer;
    return previous;
}
