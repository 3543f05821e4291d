// The Options command: runs the Options sheet and, on OK, restarts or stops the service by what
// the sheet stored.
#include "app/interval.h"
#include "app/keepalive_dlg.h"
#include "app/tray_icon.h"
#include "res/resource.h"
#include "settings/options_prop_sheet.h"
#include "settings/profile_keys.h"
#include "winapi/message_box.h"
#include "winapi/win_app.h"

void CKeepAliveDlg::OnOptions() {
    COptionsPropSheet sheet(this, this);
    INT_PTR result = sheet.DoModal();
    // An empty host was refused: the same sheet again, until the user gives one or gives up.
    while (result == IDS_NO_HOST) {
        result = sheet.DoModal();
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
            UpdateTrayIcon(TrayRunning);
        } else {
            AfxMessageBox(IDS_NO_TIMERS, MB_OK);
        }
    } else {
        UpdateTrayIcon(TrayStopped);
    }
}
