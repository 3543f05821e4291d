// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/dialog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QtGlobal>

#include "winapi/dialog_builder.h"
#include "winapi/dialog_widget.h"
#include "winapi/modal_loop.h"
#include "winapi/post_message.h"

// Builds a window from a dialog template, runs it modeless or modal, and exchanges data between
// its controls and the derived class's members. The creating methods meet in CreateFromTemplate,
// which records the controls, attaches the window and then calls OnInitDialog, whose
// UpdateData(FALSE) binds and fills them. A button click comes back as WM_COMMAND through
// WindowProc; OnOK saves with UpdateData(TRUE) and ends the dialog only if that succeeds. A failed
// exchange leaves DoDataExchange by an exception that UpdateData turns into FALSE. ReleaseControls
// must detach the bound members before the window is destroyed.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    // Bound members are gone by now (they belong to the derived window); the handles GetDlgItem
    // made go with the list.
    m_controls.clear();
}

namespace {

QWidget* WidgetOf(CWnd* wnd) {
    return wnd != nullptr ? wnd->GetWidget() : nullptr;
}

}  // namespace

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    return CreateFromTemplate(FindDialogTemplate(nIDTemplate), WidgetOf(pParentWnd), false);
}

BOOL CDialog::CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* pParentWnd) {
    // m_nIDTemplate is left alone, so GetTemplate does not answer with this template.
    m_pParentWnd = pParentWnd;
    return CreateFromTemplate(&dialogTemplate, WidgetOf(pParentWnd), false);
}

BOOL CDialog::CreateChild(QWidget* container) {
    const DialogTemplate* dialogTemplate = GetTemplate();
    if (dialogTemplate == nullptr || (dialogTemplate->style & WS_CHILD) == 0) {
        return FALSE;
    }
    return CreateFromTemplate(dialogTemplate, container, false);
}

INT_PTR CDialog::DoModal() {
    m_nModalResult = -1;
    m_bEnded = false;
    if (!CreateFromTemplate(GetTemplate(), WidgetOf(m_pParentWnd), true)) {
        return -1;
    }
    auto* widget = static_cast<QDialog*>(GetWidget());
    // OnInitDialog may already have ended the dialog; exec would then show it again and wait for a
    // second end.
    if (!m_bEnded && widget != nullptr) {
        widget->setWindowModality(Qt::ApplicationModal);
        ModalLoop loop([this] { EndDialog(IDCANCEL); });
        widget->exec();
    }
    // From here the bound members have no widget, so a caller must use values that UpdateData
    // saved, not read the controls.
    DestroyWindow();
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    // A modeless window is only hidden and still exists, so another Create is refused until
    // DestroyWindow.
    if (!m_bModal) {
        ShowWindow(SW_HIDE);
        return;
    }
    // Tells DoModal not to start its loop when this is called during OnInitDialog.
    m_bEnded = true;
    if (auto* widget = static_cast<QDialog*>(GetWidget())) {
        widget->done(nResult);
    }
}

BOOL CDialog::CreateFromTemplate(const DialogTemplate* dialogTemplate, QWidget* parentWidget,
                                 bool modal) {
    if (dialogTemplate == nullptr || GetSafeHwnd()) {
        return FALSE;
    }
    m_bModal = modal;
    const bool child = (dialogTemplate->style & WS_CHILD) != 0;
    QWidget* widget = child ? new QWidget(parentWidget) : new DialogWidget(this, parentWidget);
    for (const auto& [id, control] : BuildDialog(*dialogTemplate, widget)) {
        // Recorded before OnInitDialog runs, since DDX_Control and GetDlgItem look controls up in
        // this list.
        m_controls.push_back(Control{id, control, nullptr, nullptr});
        // Every button tells its dialog of a click (BN_CLICKED, which is 0 in the high word).
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // The handle is read at the click, because the window is not attached yet while this
            // connects. The button as context ends the connection when it is destroyed.
            QObject::connect(button, &QAbstractButton::clicked, button, [this, commandId = id] {
                PostMessage(GetSafeHwnd(), WM_COMMAND, static_cast<WPARAM>(commandId), 0);
            });
        }
    }
    AttachWidget(widget, true);
    if (OnInitDialog()) {
        FocusFirstControl();
    }
    // A modal dialog is shown by exec instead. OnInitDialog may have destroyed the window, hence
    // the null test.
    if (!modal && (dialogTemplate->style & WS_VISIBLE) != 0 && GetWidget() != nullptr) {
        ShowWindow(SW_SHOWNORMAL);
    }
    return TRUE;
}

void CDialog::FocusFirstControl() {
    for (const Control& control : m_controls) {
        QWidget* widget = control.widget;
        // The dialog is not shown yet, so isVisible would be false for every control; isHidden is
        // true only for those hidden on their own. Controls without WS_TABSTOP have at most
        // ClickFocus (2), which lacks the TabFocus bit (1), and are passed over.
        if (widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
            widget->isEnabled() && !widget->isHidden()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

CDialog::Control* CDialog::FindControl(int nID) {
    for (Control& control : m_controls) {
        // The QPointer turns null when Qt deletes the widget, so a dead control counts as missing.
        if (control.id == nID && control.widget) {
            return &control;
        }
    }
    return nullptr;
}

CWnd* CDialog::GetDlgItem(int nID) {
    Control* control = FindControl(nID);
    if (control == nullptr) {
        return nullptr;
    }
    if (control->bound != nullptr) {
        return control->bound;
    }
    // Made once and kept, so repeated calls give the same pointer until DDX_Control binds the
    // control or the list is cleared.
    if (!control->temporary) {
        control->temporary = std::make_unique<CWnd>();
        control->temporary->AttachWidget(control->widget, false);
    }
    return control->temporary.get();
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    // Nothing is rolled back: members exchanged before the failure keep their new values.
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::ReleaseControls() {
    for (Control& control : m_controls) {
        // Bound members belong to the derived window and outlive this list, so they must let go of
        // their widgets here.
        if (control.bound != nullptr) {
            control.bound->DetachWidget();
        }
    }
    m_controls.clear();
}

BOOL CDialog::DestroyWindow() {
    ReleaseControls();
    return CWnd::DestroyWindow();
}

BOOL CDialog::OnInitDialog() {
    if (!UpdateData(FALSE)) {
        // In a modal dialog this makes DoModal skip its loop and return -1.
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        // The low word is the control's id; the notification in the high word is not looked at.
        switch (LOWORD(static_cast<LPARAM>(wParam))) {
            case IDOK:
                OnOK();
                return 0;
            case IDCANCEL:
                OnCancel();
                return 0;
            default:
                break;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

CWnd* CDataExchange::PrepareCtrl(int nIDC) {
    m_idLastControl = nIDC;
    m_bEditLastControl = false;
    CWnd* control = m_pDlgWnd->GetDlgItem(nIDC);
    if (control == nullptr) {
        qWarning("Data exchange: no control %d in the dialog", nIDC);
    }
    return control;
}

CWnd* CDataExchange::PrepareEditCtrl(int nIDC) {
    CWnd* control = PrepareCtrl(nIDC);
    // Set after PrepareCtrl, which clears it.
    m_bEditLastControl = true;
    return control;
}

void CDataExchange::Fail() {
    // 0 means no control has been prepared, so the focus stays where it is.
    CWnd* control = m_idLastControl != 0 ? m_pDlgWnd->GetDlgItem(m_idLastControl) : nullptr;
    if (m_bSaveAndValidate && control != nullptr && control->GetWidget() != nullptr) {
        QWidget* widget = control->GetWidget();
        widget->setFocus(Qt::OtherFocusReason);
        // So that what the user types next replaces what was refused.
        if (auto* edit = qobject_cast<QLineEdit*>(widget); m_bEditLastControl && edit != nullptr) {
            edit->selectAll();
        }
    }
    throw DataExchangeFailure{};
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // DoDataExchange runs on every UpdateData, so later passes find the member attached and leave
    // it.
    if (rControl.GetSafeHwnd()) {
        return;
    }
    CDialog::Control* control = pDX->m_pDlgWnd->FindControl(nIDC);
    if (control == nullptr || control->bound != nullptr) {
        qWarning("DDX_Control: no free control %d in the dialog", nIDC);
        pDX->Fail();
    }
    // A pointer GetDlgItem gave out earlier for this control is invalid from here; later calls
    // return rControl.
    control->temporary.reset();
    rControl.AttachWidget(control->widget, false);
    control->bound = &rControl;
}
