/*
 * Runs template dialogs, modal or modeless, on top of QDialog. Key presses, the close box and
 * button clicks are posted as WM_COMMAND, and WindowProc turns IDOK and IDCANCEL into OnOK and
 * OnCancel, which end the dialog through EndDialog. The list m_controls ties each control id to
 * its widget and to the CWnd that stands for it; it is filled before OnInitDialog, because the
 * data exchange started there looks controls up in it, and emptied before the window is destroyed.
 */
#include "platform/dialog.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QtGlobal>

#include "platform/dialog_builder.h"
#include "platform/modal_loop.h"
#include "platform/post_message.h"

namespace {

// The dialog's window. Enter, Escape and the close box become the commands the original
// platform made of them, posted to the dialog, so a handler that ends the window never runs
// inside one of the window's own events.
class DialogWidget final : public QDialog {
public:
    DialogWidget(CDialog* owner, QWidget* parent) : QDialog(parent), m_owner(owner) {}

    // Neither override closes the window; that is left to EndDialog, which calls done.
    void reject() override { PostCommand(IDCANCEL); }
    void accept() override { PostCommand(IDOK); }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // The keypad's Enter arrives with KeypadModifier set, so it has to be let through here;
        // Ctrl+Enter and the like go on to QDialog.
        const bool plain = e->modifiers() == Qt::NoModifier ||
                           (e->modifiers() == Qt::KeypadModifier && e->key() == Qt::Key_Enter);
        if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            for (QPushButton* button : findChildren<QPushButton*>()) {
                if (button->isDefault() && button->isVisible()) {
                    // A disabled default button swallows Enter. Falling through to IDOK would run
                    // the command the button is disabled for.
                    if (button->isEnabled()) {
                        button->click();
                    }
                    return;
                }
            }
            PostCommand(IDOK);
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            PostCommand(IDCANCEL);
            return;
        }
        QDialog::keyPressEvent(e);
    }

    void closeEvent(QCloseEvent* e) override {
        // The window stays open until the IDCANCEL handler decides, so an OnCancel that does not
        // end the dialog keeps it on screen.
        e->ignore();
        PostCommand(IDCANCEL);
    }

private:
    void PostCommand(int id) {
        PostMessage(m_owner->GetSafeHwnd(), WM_COMMAND, static_cast<WPARAM>(id), 0);
    }

    CDialog* m_owner;
};

}  // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    // Bound members are gone by now (they belong to the derived window); the handles GetDlgItem
    // made go with the list.
    m_controls.clear();
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    return CreateFromTemplate(FindDialogTemplate(nIDTemplate), pParentWnd, false);
}

BOOL CDialog::CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* pParentWnd) {
    return CreateFromTemplate(&dialogTemplate, pParentWnd, false);
}

INT_PTR CDialog::DoModal() {
    // Reset on each run, so a dialog object used again does not start with the last run's result
    // or as already ended.
    m_nModalResult = -1;
    m_bEnded = false;
    if (!CreateFromTemplate(FindDialogTemplate(m_nIDTemplate), m_pParentWnd, true)) {
        return -1;
    }
    auto* widget = static_cast<QDialog*>(GetWidget());
    // OnInitDialog has run by now and may have ended the dialog. If its UpdateData fails,
    // EndDialog(-1) sets m_bEnded, the loop is skipped and -1 is returned.
    if (!m_bEnded && widget != nullptr) {
        widget->setWindowModality(Qt::ApplicationModal);
        ModalLoop loop([this] { EndDialog(IDCANCEL); });
        widget->exec();
    }
    DestroyWindow();
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    // A modeless dialog is only hidden; its window and controls stay until DestroyWindow.
    if (!m_bModal) {
        ShowWindow(SW_HIDE);
        return;
    }
    // Set before done, and needed even when no loop runs yet: DoModal reads it to know that it
    // must not start one.
    m_bEnded = true;
    if (auto* widget = static_cast<QDialog*>(GetWidget())) {
        widget->done(nResult);
    }
}

BOOL CDialog::CreateFromTemplate(const DialogTemplate* dialogTemplate, CWnd* pParentWnd,
                                 bool modal) {
    // An unknown template id arrives as null. A dialog that already has a window is refused too,
    // so its control list is never filled twice.
    if (dialogTemplate == nullptr || GetSafeHwnd()) {
        return FALSE;
    }
    m_pParentWnd = pParentWnd;
    m_bModal = modal;
    auto* widget =
        new DialogWidget(this, pParentWnd != nullptr ? pParentWnd->GetWidget() : nullptr);
    for (const auto& [id, control] : BuildDialog(*dialogTemplate, widget)) {
        m_controls.push_back(Control{id, control, nullptr, nullptr});
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            // The button is also the connection's context, so the connection goes with it. The
            // handle is asked for at the click, as the window is not attached yet here.
            QObject::connect(button, &QPushButton::clicked, button, [this, commandId = id] {
                PostMessage(GetSafeHwnd(), WM_COMMAND, static_cast<WPARAM>(commandId), 0);
            });
        }
    }
    AttachWidget(widget, true);
    OnInitDialog();
    // OnInitDialog may have destroyed the window, hence the test of the widget. A modal dialog is
    // shown by exec instead.
    if (!modal && (dialogTemplate->style & WS_VISIBLE) != 0 && GetWidget() != nullptr) {
        ShowWindow(SW_SHOWNORMAL);
    }
    return TRUE;
}

CDialog::Control* CDialog::FindControl(int nID) {
    for (Control& control : m_controls) {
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
    // A window bound by DDX_Control comes first, so callers get the dialog's own member and not a
    // second object for the same widget.
    if (control->bound != nullptr) {
        return control->bound;
    }
    // Made on first request and kept, so later calls return the same pointer. It stays valid until
    // DDX_Control binds the control or the list is cleared.
    if (!control->temporary) {
        control->temporary = std::make_unique<CWnd>();
        control->temporary->AttachWidget(control->widget, false);
    }
    return control->temporary.get();
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    // A failed exchange leaves DoDataExchange by exception, so the exchanges after it do not run,
    // while variables stored before it keep their new values.
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::ReleaseControls() {
    // Bound windows outlive this list, so each must let go of its widget before its entry is
    // dropped.
    for (Control& control : m_controls) {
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
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    // Refused input leaves the dialog open for another try.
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
        // The low word holds the command id. Other ids go on to the base class.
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

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // DoDataExchange runs at every UpdateData, so a bound window comes back here. Without this
    // return the second run would find the control taken and fail.
    if (rControl.GetSafeHwnd()) {
        return;
    }
    CDialog::Control* control = pDX->m_pDlgWnd->FindControl(nIDC);
    if (control == nullptr || control->bound != nullptr) {
        qWarning("DDX_Control: no free control %d in the dialog", nIDC);
        pDX->Fail();
    }
    control->temporary.reset();
    rControl.AttachWidget(control->widget, false);
    control->bound = &rControl;
}
