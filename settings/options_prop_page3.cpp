// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/options_prop_page3.h"

#include "res/resource.h"
#include "settings/notification_settings.h"
#include "settings/profile_keys.h"
#include "winapi/data_exchange.h"
#include "winapi/win_app.h"

// Edits the notification settings: three check boxes and the number of failed checks. The count
// lives in m_nFailedChecks and is loaded here, because the first data exchange, run by the base
// OnInitDialog, already copies it into the edit field. The marks can be set only after that
// exchange has tied the boxes to their controls. The link-down box governs the rest of the page,
// and OnOK stores all four values.
COptionsPropPage3::COptionsPropPage3()
    : CPropertyPage(IDD_NOTIFICATIONS), m_nFailedChecks(ReadNotificationSettings().failedChecks) {}

COptionsPropPage3::~COptionsPropPage3() = default;

void COptionsPropPage3::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHK_LINK_DOWN, m_chkLinkDown);
    DDX_Text(pDX, IDC_FAILED_CHECKS, m_nFailedChecks);
    // Must directly follow the DDX_Text of the same field, since a failed range check returns the
    // focus to the control exchanged last.
    DDV_MinMaxUInt(pDX, m_nFailedChecks, kFailedChecksMin, kFailedChecksMax);
    DDX_Control(pDX, IDC_CHK_LINK_BACK, m_chkLinkBack);
    DDX_Control(pDX, IDC_CHK_EACH_SERVICE, m_chkEachService);
}

BOOL COptionsPropPage3::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    const NotificationSettings settings = ReadNotificationSettings();
    m_chkLinkDown.SetCheck(settings.linkDown ? BST_CHECKED : BST_UNCHECKED);
    m_chkLinkBack.SetCheck(settings.linkBack ? BST_CHECKED : BST_UNCHECKED);
    m_chkEachService.SetCheck(settings.eachService ? BST_CHECKED : BST_UNCHECKED);
    // Needed after the marks are set, as SetCheck sends no click that would grey the dependent
    // controls.
    OnLinkDown();
    return TRUE;
}

void COptionsPropPage3::OnLinkDown() {
    const BOOL enable = m_chkLinkDown.GetCheck() == BST_CHECKED ? TRUE : FALSE;
    // Controls are reached by id, so the two around the count need no members; an id without a
    // control is skipped. Greying leaves marks and text as they are.
    for (const UINT id : {IDC_FAILED_CHECKS_BEFORE, IDC_FAILED_CHECKS, IDC_FAILED_CHECKS_AFTER,
                          IDC_CHK_LINK_BACK, IDC_CHK_EACH_SERVICE}) {
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) {
            control->EnableWindow(enable);
        }
    }
}

// Greyed controls are stored too: with link-down off and the other two boxes marked, the flags
// become 0, 1 and 1, so the choices return when link-down is checked again. The count comes from
// the member, as the last data exchange left it, not from the edit field.
void COptionsPropPage3::OnOK() {
    CWinApp* app = AfxGetApp();
    app->WriteProfileInt(kSectionNotifications, kKeyLinkDown,
                         m_chkLinkDown.GetCheck() == BST_CHECKED ? 1 : 0);
    app->WriteProfileInt(kSectionNotifications, kKeyFailedChecks,
                         static_cast<int>(m_nFailedChecks));
    app->WriteProfileInt(kSectionNotifications, kKeyLinkBack,
                         m_chkLinkBack.GetCheck() == BST_CHECKED ? 1 : 0);
    app->WriteProfileInt(kSectionNotifications, kKeyEachService,
                         m_chkEachService.GetCheck() == BST_CHECKED ? 1 : 0);
    CPropertyPage::OnOK();
}

LRESULT COptionsPropPage3::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only a click on the link-down box changes what is enabled; all other messages take the base
    // class's path.
    if (message == WM_COMMAND && LOWORD(static_cast<LPARAM>(wParam)) == IDC_CHK_LINK_DOWN &&
        HIWORD(static_cast<LPARAM>(wParam)) == BN_CLICKED) {
        OnLinkDown();
        return 0;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}
