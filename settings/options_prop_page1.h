// SPDX-License-Identifier: GPL-3.0-or-later
// The Properties page of the Options sheet: the host (with its history), the interval and the
// connection-check mode.
#pragma once

#include "winapi/button.h"
#include "winapi/combo_box.h"
#include "winapi/property_sheet.h"

class COptionsOwner;

class COptionsPropPage1 : public CPropertyPage {
public:
    // Loads the host and the interval; the mode and the history are read when the page opens.
    explicit COptionsPropPage1(COptionsOwner* pParentDlg);
    ~COptionsPropPage1() override;

    CString m_strHost;
    COptionsOwner* m_pParentDlg;
    CComboBox m_cbHost;
    CButton m_btnManual;
    CButton m_btnAutomatic;
    UINT m_nInterval;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Stores the page; an empty host is refused and ends the sheet's run with IDS_NO_HOST.
    void OnOK() override;
};
