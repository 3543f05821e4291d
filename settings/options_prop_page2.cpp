#include "settings/options_prop_page2.h"

#include "res/resource.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "winapi/win_app.h"

COptionsPropPage2::COptionsPropPage2() : CPropertyPage(IDD_ADVANCED) {}

COptionsPropPage2::~COptionsPropPage2() = default;

CButton* COptionsPropPage2::ServiceBoxes(int service) {
    CButton* const boxes[kTagServiceCount] = {&m_chkEcho,   &m_chkDiscard, &m_chkFtp,
                                              &m_chkTelnet, &m_chkSmtp,    &m_chkTimeServer};
    return boxes[service];
}

void COptionsPropPage2::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRP_SERVICES, m_grpServices);
    DDX_Control(pDX, IDC_CHK_TIME_SERVER, m_chkTimeServer);
    DDX_Control(pDX, IDC_CHK_TELNET, m_chkTelnet);
    DDX_Control(pDX, IDC_CHK_SMTP, m_chkSmtp);
    DDX_Control(pDX, IDC_CHK_FTP, m_chkFtp);
    DDX_Control(pDX, IDC_CHK_ECHO, m_chkEcho);
    DDX_Control(pDX, IDC_CHK_DISCARD, m_chkDiscard);
    DDX_Control(pDX, IDC_CHK_ALL_SERVICES, m_chkAllServices);
}

BOOL COptionsPropPage2::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CWinApp* app = AfxGetApp();
    for (int i = 0; i < kTagServiceCount; ++i) {
        // Only Echo is probed when nothing is stored; only exactly 1 checks a box.
        const int defaultValue = i == Echo ? 1 : 0;
        if (app->GetProfileInt(kSectionAdvanced, kServiceKeys[i], defaultValue) == 1) {
            ServiceBoxes(i)->SetCheck(BST_CHECKED);
        }
    }
    if (app->GetProfileInt(kSectionAdvanced, kKeyAllServices, 0) == 1) {
        m_chkAllServices.SetCheck(BST_CHECKED);
    }
    OnAllServices();
    return TRUE;
}

void COptionsPropPage2::OnAllServices() {
    EnableServiceBoxes(m_chkAllServices.GetCheck() == BST_CHECKED ? FALSE : TRUE);
}

void COptionsPropPage2::EnableServiceBoxes(BOOL bEnable) {
    for (int i = 0; i < kTagServiceCount; ++i) {
        ServiceBoxes(i)->EnableWindow(bEnable);
    }
    m_grpServices.EnableWindow(bEnable);
}

void COptionsPropPage2::OnOK() {
    CWinApp* app = AfxGetApp();
    for (int i = 0; i < kTagServiceCount; ++i) {
        app->WriteProfileInt(kSectionAdvanced, kServiceKeys[i],
                             ServiceBoxes(i)->GetCheck() == BST_CHECKED ? 1 : 0);
    }
    if (m_chkAllServices.GetCheck() == BST_CHECKED) {
        for (const char* key : kServiceKeys) {
            app->WriteProfileInt(kSectionAdvanced, key, 1);
        }
        app->WriteProfileInt(kSectionAdvanced, kKeyAllServices, 1);
    } else {
        app->WriteProfileInt(kSectionAdvanced, kKeyAllServices, 0);
    }
    CPropertyPage::OnOK();
}

LRESULT COptionsPropPage2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(static_cast<LPARAM>(wParam)) == IDC_CHK_ALL_SERVICES &&
        HIWORD(static_cast<LPARAM>(wParam)) == BN_CLICKED) {
        OnAllServices();
        return 0;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}
