// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/win_app.h"

#include <atomic>
#include <cstdio>

#include "system/user_paths.h"
#include "winapi/private_profile.h"

namespace {

// Room for 4095 characters, as the profile operations always had.
constexpr DWORD kProfileStringBuffer = 4096;

// Atomic because AfxGetApp may be called from any thread.
std::atomic<CWinApp*> currentApp{nullptr};
HelpViewer* helpViewer = nullptr;

// The executable's file name without its folder and its extension.
std::string ExecutableName() {
    const std::string path = ExecutablePath();
    // With no slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    std::string name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    // A dot in first place is part of the name: "tool.bin" becomes "tool", ".tool" stays as it is,
    // and "a.b.c" loses just ".c".
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name;
}

}  // namespace

// Members are initialised in declaration order, so the object becomes the current application once
// its title and profile path are set, though before a derived constructor's body runs.
CWinApp::CWinApp(const char* appName)
    : m_strTitle(appName != nullptr ? CString(appName) : LoadString(AFX_IDS_APP_TITLE)),
      m_strProfilePath(ConfigHome() + "/" + ExecutableName() + ".INI"),
      m_pPrevious(currentApp.exchange(this)) {}

CWinApp::~CWinApp() {
    // Puts back the application found at construction, so nested objects must be destroyed in
    // reverse order of their construction.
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
    return buffer;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const {
    return GetPrivateProfileInt(section, entry, defaultValue, m_strProfilePath.c_str());
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) const {
    return WritePrivateProfileString(section, entry, value, m_strProfilePath.c_str());
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) const {
    // Enough for the longest int, -2147483648, with its 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WritePrivateProfileString(section, entry, text, m_strProfilePath.c_str());
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    if (helpViewer != nullptr) {
        helpViewer->Show(dwData, nCmd);
    }
}

void CWinApp::OnHelp() {
    WinHelp(0, HELP_FINDER);
}

HelpViewer* SetHelpViewer(HelpViewer* viewer) {
    HelpViewer* previous = helpViewer;
    helpViewer = viewer;
    return previous;
}
