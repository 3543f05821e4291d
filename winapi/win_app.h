// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: its title, its profile and its main window. There is one per
// process (a test may put its own in place for a while); AfxGetApp reaches it from any thread.
#pragma once

#include <string>

#include "winapi/string_table.h"
#include "winapi/win_types.h"

class CWnd;

inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_FINDER = 0x000B;

// What shows the application's help. The Qt-free core only hands requests on; the GUI half puts
// its help window in place (AfxWinMain), and tests a recorder.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void Show(DWORD_PTR dwData, UINT nCmd) = 0;
};

// Returns the viewer that was in place. Main thread.
HelpViewer* SetHelpViewer(HelpViewer* viewer);

class CWinApp {
public:
    // With no name the title is string 0xE000. The profile is named after the executable.
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Hands the request to the help viewer; with none in place, nothing happens.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    // The handler of ID_HELP: the help contents.
    void OnHelp();

    // Safe from any thread. A null default reads as the empty text.
    CString GetProfileString(const char* section, const char* entry,
                             const char* defaultText = nullptr) const;
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue) const;
    BOOL WriteProfileString(const char* section, const char* entry, const char* value) const;
    BOOL WriteProfileInt(const char* section, const char* entry, int value) const;

    // Full path of the profile file, in $XDG_CONFIG_HOME or ~/.config, resolved at construction.
    const std::string& ProfilePath() const { return m_strProfilePath; }
    const std::string& Title() const { return m_strTitle; }

    CWnd* m_pMainWnd = nullptr;

private:
    std::string m_strTitle;
    std::string m_strProfilePath;
    CWinApp* m_pPrevious;
};

CWinApp* AfxGetApp();
