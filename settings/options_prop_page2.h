// SPDX-License-Identifier: GPL-3.0-or-later
// The Advanced page of the Options sheet: which tag services are probed. The marks live in the
// controls while the page is open and in the profile otherwise.
#pragma once

#include "winapi/button.h"
#include "winapi/property_sheet.h"

class COptionsPropPage2 : public CPropertyPage {
public:
    COptionsPropPage2();
    ~COptionsPropPage2() override;

    // While All Services is checked the six boxes and their group are greyed, their marks kept.
    void OnAllServices();
    void EnableServiceBoxes(BOOL bEnable);

    CButton m_grpServices;
    CButton m_chkTimeServer;
    CButton m_chkTelnet;
    CButton m_chkSmtp;
    CButton m_chkFtp;
    CButton m_chkEcho;
    CButton m_chkDiscard;
    CButton m_chkAllServices;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The six service boxes in TagService order.
    CButton* ServiceBoxes(int service);
};
