// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/options_prop_page2.h"

#include <array>

#include "res/resource.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "winapi/win_app.h"

// Shows the choice of tag services as check boxes, filled from the profile when the page opens and
// written back on OK. Loops over kTagServices pair each row's control id and profile key with the
// box ServiceBoxes gives for the same index. The All Services box greys the others, both at
// opening and at each click on it.
COptionsPropPage2::COptionsPropPage2() : CPropertyPage(IDD_ADVANCED) {}

COptionsPropPage2::~COptionsPropPage2() = default;

// The list follows TagService, not the order in which the members are declared. The index is not
// checked, so it must be 0 to 5; 2 gives m_chkFtp.
CButton* COptionsPropPage2::ServiceBoxes(int service) {
    const auto boxes = std::to_array<CButton*>(
        {&m_chkEcho, &m_chkDiscard, &m_chkFtp, &m_chkTelnet, &m_chkSmtp, &m_chkTimeServer});
    static_assert(std::tuple_size_v<decltype(boxes)> == kTagServiceCount, "a box per service");
    return boxes[service];
}

void COptionsPropPage2::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRP_SERVICES, m_grpServices);
    for (int i = 0; i < kTagServiceCount; ++i) {
        DDX_Control(pDX, kTagServices[i].checkBoxId, *ServiceBoxes(i));
    }
    DDX_Control(pDX, IDC_CHK_ALL_SERVICES, m_chkAllServices);
}

BOOL COptionsPropPage2::OnInitDialog() {
    // Comes first because the base class runs the data exchange that ties the members to their
    // controls, which SetCheck below needs.
    CPropertyPage::OnInitDialog();
    CWinApp* app = AfxGetApp();
    for (int i = 0; i < kTagServiceCount; ++i) {
        // Only exactly 1 checks a box.
        if (app->GetProfileInt(kSectionAdvanced, kTagServices[i].profileKey,
                               kTagServices[i].selectedByDefault) == 1) {
            ServiceBoxes(i)->SetCheck(BST_CHECKED);
        }
    }
    if (app->GetProfileInt(kSectionAdvanced, kKeyAllServices, 0) == 1) {
        m_chkAllServices.SetCheck(BST_CHECKED);
    }
    // Setting a mark from code sends no BN_CLICKED, so the greying has to be brought in line by
    // hand.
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
        app->WriteProfileInt(kSectionAdvanced, kTagServices[i].profileKey,
                             ServiceBoxes(i)->GetCheck() == BST_CHECKED ? 1 : 0);
    }
    // Overwrites what the loop above stored: with only Echo and FTP marked, the keys go from
    // 1,0,1,0,0,0 to all 1. The single marks are therefore lost once the page is stored with All
    // Services checked.
    if (m_chkAllServices.GetCheck() == BST_CHECKED) {
        for (const TagServiceInfo& service : kTagServices) {
            app->WriteProfileInt(kSectionAdvanced, service.profileKey, 1);
        }
        app->WriteProfileInt(kSectionAdvanced, kKeyAllServices, 1);
    } else {
        app->WriteProfileInt(kSectionAdvanced, kKeyAllServices, 0);
    }
    CPropertyPage::OnOK();
}

LRESULT COptionsPropPage2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The low word of wParam is the control's id and the high word its notification; everything
    // else goes on to the base class.
    if (message == WM_COMMAND && LOWORD(static_cast<LPARAM>(wParam)) == IDC_CHK_ALL_SERVICES &&
        HIWORD(static_cast<LPARAM>(wParam)) == BN_CLICKED) {
        OnAllServices();
        return 0;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}
