// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/options_prop_page1.h"

#include "res/resource.h"
#include "settings/host_history.h"
#include "settings/options_owner.h"
#include "settings/profile_keys.h"
#include "winapi/data_exchange.h"
#include "winapi/message_box.h"
#include "winapi/win_app.h"

// Shows and stores the host, the interval and the check mode. The constructor loads host and
// interval from the profile, OnInitDialog fills the controls once DoDataExchange has tied them to
// the members, and OnOK writes the page back. The host history travels through the combo box: it
// is loaded into the list on opening and read out of it again on OK.
COptionsPropPage1::COptionsPropPage1(COptionsOwner* pParentDlg)
    : CPropertyPage(IDD_PROPERTIES), m_pParentDlg(pParentDlg), m_nInterval(kIntervalDefault) {
    m_strHost =
        AfxGetApp()->GetProfileString(kSectionProperties, kKeyDefaultHost, HostDefault().c_str());
    m_nInterval = AfxGetApp()->GetProfileInt(kSectionProperties, kKeyInterval, kIntervalDefault);
}

COptionsPropPage1::~COptionsPropPage1() = default;

void COptionsPropPage1::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HOST_COMBO, m_cbHost);
    DDX_Text(pDX, IDC_INTERVAL, m_nInterval);
    // These limits span the whole 32-bit UINT, so 0 is accepted too.
    DDV_MinMaxUInt(pDX, m_nInterval, 0, 4294967295u);
    DDX_Control(pDX, IDC_MANUAL, m_btnManual);
    DDX_Control(pDX, IDC_AUTOMATIC, m_btnAutomatic);
}

BOOL COptionsPropPage1::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The stored mode wins; the Windows 95 test only supplies the default for a missing key.
    const UINT automatic = AfxGetApp()->GetProfileInt(
        kSectionProperties, kKeyAutomatic, AutomaticDefault(m_pParentDlg->IsWindows95()));
    (automatic != 0 ? m_btnAutomatic : m_btnManual).SetCheck(BST_CHECKED);
    for (const CString& host : ReadHostHistory()) {
        m_cbHost.AddString(host.c_str());
    }
    // No more than OK reads: a longer host would be stored cut short.
    m_cbHost.LimitText(static_cast<int>(kMaxHostLength));
    m_cbHost.SetWindowText(m_strHost);
    return TRUE;
}

void COptionsPropPage1::OnOK() {
    CString host = m_cbHost.GetWindowText();
    if (host.size() > kMaxHostLength) {
        host.resize(kMaxHostLength);
    }
    // Checked before the first write, so a refused page leaves the profile as it was.
    if (host.empty()) {
        AfxMessageBox(IDS_NO_HOST, MB_OK | MB_ICONEXCLAMATION);
        EndDialog(static_cast<int>(IDS_NO_HOST));
        return;
    }
    // Starts as one empty string per combo box entry; the loop then fills each in place.
    HostHistory list(static_cast<std::size_t>(m_cbHost.GetCount()));
    for (std::size_t i = 0; i < list.size(); ++i) {
        m_cbHost.GetLBText(static_cast<int>(i), list[i]);
    }
    // Must come before WriteHostHistory, or a newly typed host would be missing from the stored
    // history.
    AddHostToHistory(list, host);
    CWinApp* app = AfxGetApp();
    app->WriteProfileString(kSectionProperties, kKeyDefaultHost, host.c_str());
    WriteHostHistory(list);
    app->WriteProfileInt(kSectionProperties, kKeyInterval, static_cast<int>(m_nInterval));
    app->WriteProfileInt(kSectionProperties, kKeyAutomatic,
                         m_btnAutomatic.GetCheck() == BST_CHECKED ? 1 : 0);
    CPropertyPage::OnOK();
}
