// CPropertyPage: one page of a property sheet, built from a child template (WS_CHILD) whose
// caption is its tab's text. The sheet creates the page's window the first time the page is
// shown in a run, and destroys it when the run ends.
#pragma once

#include "winapi/dialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT nIDTemplate);

    // Ends the run of the sheet the page is in, with nResult as DoModal's result.
    void EndDialog(int nResult) override;

protected:
    friend class CPropertySheet;

    // Each time the page becomes the active one: its controls from its members, except the
    // first time in a run, when OnInitDialog has just done so.
    virtual BOOL OnSetActive();
    // Leaving the page, by another tab or by OK: its members from its controls, validated;
    // FALSE keeps the page active.
    virtual BOOL OnKillActive();
    // The sheet's OK, on every page that has a window; nothing more here than a derived page
    // adds.
    void OnOK() override;

private:
    CPropertySheet* m_pSheet = nullptr;
    bool m_bFirstSetActive = true;
};
