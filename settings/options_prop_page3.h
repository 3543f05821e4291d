// SPDX-License-Identifier: GPL-3.0-or-later
// The Notifications page of the Options sheet: a notice when the link goes down, after how many
// failed checks, one when it is back, and the same for each service. The marks are read when
// the page opens, the count when the sheet is built, as the Properties page does its interval.
#pragma once

#include "winapi/button.h"
#include "winapi/property_sheet.h"

class COptionsPropPage3 : public CPropertyPage {
public:
    COptionsPropPage3();
    ~COptionsPropPage3() override;

    // While the link's notice is off, the count and the two boxes that go with it are greyed,
    // their values kept.
    void OnLinkDown();

    CButton m_chkLinkDown;
    CButton m_chkLinkBack;
    CButton m_chkEachService;
    UINT m_nFailedChecks;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
