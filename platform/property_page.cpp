/*
 * Ties a page to its sheet: the tab text is the caption of the page's own dialog template, and
 * ending a page ends the whole sheet.
 */
#include "platform/property_page.h"

#include "platform/property_sheet.h"

CPropertyPage::CPropertyPage(UINT nIDTemplate)
    : CDialog(nIDTemplate), m_nIDPageTemplate(nIDTemplate) {}

CString CPropertyPage::GetTabText() const {
    const DialogTemplate* pageTemplate = FindDialogTemplate(m_nIDPageTemplate);
    return pageTemplate != nullptr ? CString(pageTemplate->caption) : CString{};
}

void CPropertyPage::EndDialog(int nResult) {
    if (m_pSheet != nullptr) {
        m_pSheet->EndDialog(nResult);
    }
}

BOOL CPropertyPage::OnSetActive() {
    // The flag is cleared here, so only later activations run UpdateData(FALSE) and return its
    // result.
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
