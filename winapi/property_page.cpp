/*
 * Hands a page's result up to the sheet it belongs to, and moves data between controls and members
 * as the page becomes active or is left.
 */
#include "winapi/property_page.h"

#include "winapi/property_sheet.h"

CPropertyPage::CPropertyPage(UINT nIDTemplate) : CDialog(nIDTemplate) {}

void CPropertyPage::EndDialog(int nResult) {
    if (m_pSheet != nullptr) {
        m_pSheet->EndDialog(nResult);
    }
}

BOOL CPropertyPage::OnSetActive() {
    if (m_bFirstSetActive) {
        m_bFirstSetActive = false;
        return TRUE;
    }
    return UpdateData(FALSE);
}

BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

void CPropertyPage::OnOK() {}
