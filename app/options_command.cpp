// SPDX-License-Identifier: GPL-3.0-or-later
// The Options command: runs the Options sheet, stores what one OK writes as one change of the
// settings file (or says why it could not), and restarts or stops the service by what the file
// holds then.
#include <cstring>

#include "app/interval.h"
#include "app/keepalive_dlg.h"
#include "app/tray_icon.h"
#include "res/resource.h"
#include "settings/options_prop_sheet.h"
#include "settings/profile_keys.h"
#include "system/profile_file.h"
#include "system/user_paths.h"
#include "winapi/message_box.h"
#include "winapi/resource_text.h"
#include "winapi/win_app.h"

namespace {

// The file as the user knows it, with ~ for the home folder.
CString ShownPath(const std::string& path) {
    const std::string home = HomeFolder();
    if (home.size() > 1 && path.starts_with(home + "/")) {
        // Appended: a literal put in front of a temporary string gives GCC 12 a false -Wrestrict.
        return std::string("~").append(path, home.size());
    }
    return path;
}

// One run of the sheet; what its OK wrote is stored whole or not at all.
INT_PTR RunSheetOnce(COptionsPropSheet& sheet) {
    ProfileChange change;
    const INT_PTR result = sheet.DoModal();
    ProfileSaveFailure failure;
    if (!change.Commit(&failure)) {
        AfxMessageBox(FormatText(LoadString(IDS_SETTINGS_NOT_SAVED),
                                 {ShownPath(failure.path), std::strerror(failure.errorNumber)}),
                      MB_OK | MB_ICONEXCLAMATION);
    }
    return result;
}

}  // namespace

void CKeepAliveDlg::OnOptions() {
    COptionsPropSheet sheet(this, this);
    INT_PTR result = RunSheetOnce(sheet);
    // An empty host was refused: the same sheet again, until the user gives one or gives up.
    while (result == IDS_NO_HOST) {
        result = RunSheetOnce(sheet);
    }
    if (result != IDOK) {
        return;
    }
    CWinApp* app = AfxGetApp();
    m_bRunning = static_cast<int>(
        app->GetProfileInt(kSectionProperties, kKeyAutomatic, AutomaticDefault(IsWindows95())));
    KillIntervalTimer();
    m_nIntervalMs =
        IntervalMs(app->GetProfileInt(kSectionProperties, kKeyInterval, kIntervalDefault));
    if (m_bRunning != 0) {
        if (ArmServiceTimers()) {
            for (int& outcome : m_nLastOutcome) {
                outcome = 0;
            }
            m_linkNotices.Reset();
            UpdateTrayIcon(TrayRunning);
        } else {
            AfxMessageBox(IDS_NO_TIMERS, MB_OK);
        }
    } else {
        m_linkNotices.Reset();
        UpdateTrayIcon(TrayStopped);
    }
    PublishCopyState();
}
