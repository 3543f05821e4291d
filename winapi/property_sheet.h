// SPDX-License-Identifier: GPL-3.0-or-later
// CPropertyPage and CPropertySheet, which know each other: pages of a dialog in tabs, and the
// sheet that runs them.
//
// CPropertySheet: a modal window of tabbed pages with OK, Cancel, Apply and Help. A page's
// window is made the first time its tab is chosen in a run; leaving a page validates it, and a
// page that fails stays active. OK validates the active page and then calls OnOK of every page
// that has a window, in page order. Cancel and the close box call no page. Apply is never
// enabled, since no page reports a change. Help sends WM_COMMAND ID_HELP to the sheet's parent
// (the application's main window when it has none).
#pragma once

#include <QPointer>
#include <vector>

#include "winapi/dialog.h"
#include "winapi/wnd.h"

class CPropertySheet;
class QTabWidget;

// CPropertyPage: one page of a property sheet, built from a child template (WS_CHILD) whose
// caption is its tab's text. The sheet creates the page's window the first time the page is
// shown in a run, and destroys it when the run ends.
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

class CPropertySheet : public CWnd {
public:
    CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    // Pages show in the order they were added; the sheet does not own them.
    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const;
    CPropertyPage* GetPage(int nPage) const;
    // -1 while the sheet has no window.
    int GetActiveIndex() const;

    // Shows the sheet over its parent until it ends: IDOK, IDCANCEL, what a page's EndDialog
    // gave, or -1 when there is nothing to show or the window went away without a result. Every
    // run makes the pages' windows anew.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    QWidget* CreateSheetWidget();
    void ActivatePage(int nPage);
    void OnTabChosen(int nPage);
    void OnOK();
    void OnHelp();
    void DestroyPages();

    UINT m_nIDCaption;
    CWnd* m_pParentWnd;
    int m_nStartPage;
    std::vector<CPropertyPage*> m_pages;
    QPointer<QTabWidget> m_pTabs;
    int m_nActive = -1;
    bool m_bEnded = false;
    int m_nModalResult = -1;
};
