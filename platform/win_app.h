// The application object: its title, its profile and its main window. There is one per
// process (a test may put its own in place for a while); AfxGetApp reaches it from any thread.
#pragma once

#include <string>

#include "platform/string_table.h"
#include "platform/win_types.h"

class CWnd;

class CWinApp {
public:
    // With no name the title is string 0xE000. The profile is named after the executable.
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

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
