// SPDX-License-Identifier: GPL-3.0-or-later
// CDialog: a window built from a dialog template, modeless (Create) or modal (DoModal), with
// its controls found by id and bound to members by data exchange.
#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "winapi/dialog_template.h"
#include "winapi/static_control.h"
#include "winapi/wnd.h"

class CDialog;

// Thrown by CDataExchange::Fail; UpdateData catches it and answers FALSE.
struct DataExchangeFailure {};

class CDataExchange {
public:
    CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    // The control the exchanges that follow concern, so that a failure can put the focus back
    // on it; null (and a warning) when the dialog has no such control.
    CWnd* PrepareCtrl(int nIDC);
    // The same for an edit box, whose text is also selected on a failure.
    CWnd* PrepareEditCtrl(int nIDC);
    // Ends the exchange as failed, the focus on the last prepared control when saving.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
    CDialog* m_pDlgWnd;

private:
    int m_idLastControl = 0;
    bool m_bEditLastControl = false;
};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless: the window is hidden unless the template says it is visible. OnInitDialog runs
    // before this returns. FALSE when there is no such template or the window exists already.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);
    // The result EndDialog gave, or -1 when the window could not be created or went away
    // without one.
    virtual INT_PTR DoModal();
    // Modal: ends DoModal with nResult. Modeless: hides the window.
    virtual void EndDialog(int nResult);

    // The control with that id (the member bound to it, if any); null when there is none.
    CWnd* GetDlgItem(int nID);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    BOOL DestroyWindow() override;

protected:
    // The template the dialog is built from; null when the table has no such template.
    const DialogTemplate* GetTemplate() const { return FindDialogTemplate(m_nIDTemplate); }

    // The window of a template with WS_CHILD, inside container; OnInitDialog runs before this
    // returns. FALSE when there is no such template or the window exists already.
    BOOL CreateChild(QWidget* container);

    // Runs UpdateData(FALSE); ends the dialog with -1 when that fails. TRUE puts the focus on
    // the first control that takes it from the Tab key.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    // UpdateData(TRUE), then EndDialog(IDOK).
    virtual void OnOK();
    virtual void OnCancel();
    // Routes WM_COMMAND IDOK and IDCANCEL (Enter, Escape, the close box, those buttons).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

    struct Control {
        int id;
        QPointer<QWidget> widget;
        CWnd* bound;                      // a member attached by DDX_Control
        std::unique_ptr<CWnd> temporary;  // a handle GetDlgItem made for it
    };

    BOOL CreateFromTemplate(const DialogTemplate* dialogTemplate, QWidget* parentWidget,
                            bool modal);
    Control* FindControl(int nID);
    void FocusFirstControl();
    void ReleaseControls();

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    std::vector<Control> m_controls;
    bool m_bModal = false;
    bool m_bEnded = false;
    int m_nModalResult = -1;
};

// Attaches rControl to the dialog's control nIDC, the first time; fails the exchange when the
// dialog has no such control.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
