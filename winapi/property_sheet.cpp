// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/property_sheet.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "winapi/dialog_builder.h"
#include "winapi/dialog_widget.h"
#include "winapi/modal_loop.h"
#include "winapi/post_message.h"
#include "winapi/resource_text.h"
#include "winapi/win_app.h"

namespace {

// Margins, gaps and buttons in dialog units, as the original platform laid its sheets out.
constexpr int kMargin = 7;
constexpr int kButtonGap = 4;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

}  // namespace

CPropertyPage::CPropertyPage(UINT nIDTemplate) : CDialog(nIDTemplate) {}

// Does nothing for a page that has not been added to a sheet.
void CPropertyPage::EndDialog(int nResult) {
    if (m_pSheet != nullptr) {
        m_pSheet->EndDialog(nResult);
    }
}

// ActivatePage sets the flag just before it creates the page's window, and the first call uses it
// up. Returning to the tab later therefore refreshes the controls from the members.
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

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_nIDCaption(nIDCaption),
      m_pParentWnd(pParentWnd),
      m_nStartPage(static_cast<int>(iSelectPage)) {}

CPropertySheet::~CPropertySheet() = default;

// The sheet stores only the pointer, so the page must outlive the sheet's runs. Add pages before
// DoModal: it makes the tabs from this list, and one index serves for both.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
}

int CPropertySheet::GetPageCount() const {
    return static_cast<int>(m_pages.size());
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<std::size_t>(nPage)]
                                                : nullptr;
}

int CPropertySheet::GetActiveIndex() const {
    return m_nActive;
}

// Builds the sheet and its first page, runs the loop, then tears the windows down; the page and
// sheet objects remain, so DoModal can be called again. It returns -1 at once when the sheet
// already has a window or has no pages.
INT_PTR CPropertySheet::DoModal() {
    if (GetSafeHwnd() || m_pages.empty()) {
        return -1;
    }
    m_bEnded = false;
    m_nModalResult = -1;
    AttachWidget(CreateSheetWidget(), true);
    // Brings the start page into range: with three pages, 5 becomes 2, and a value that turned
    // negative in the constructor's cast becomes 0.
    ActivatePage(std::clamp(m_nStartPage, 0, GetPageCount() - 1));
    // A page may end the run while it is being set up; the loop must then not start, since nothing
    // would be left to end it.
    if (auto* widget = static_cast<QDialog*>(GetWidget()); widget != nullptr && !m_bEnded) {
        widget->setWindowModality(Qt::ApplicationModal);
        ModalLoop loop([this] { EndDialog(IDCANCEL); });
        widget->exec();
    }
    // The pages' windows live inside the sheet's tabs, so they are destroyed before the sheet's
    // own window.
    DestroyPages();
    CWnd::DestroyWindow();
    m_nActive = -1;
    return m_nModalResult;
}

QWidget* CPropertySheet::CreateSheetWidget() {
    QWidget* parentWidget = m_pParentWnd != nullptr ? m_pParentWnd->GetWidget() : nullptr;
    auto* widget = new DialogWidget(this, parentWidget);
    widget->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    widget->setWindowTitle(QString::fromStdString(LoadString(m_nIDCaption)));
    // The sheet takes its pages' font, so that its dialog units are theirs.
    const DialogTemplate* firstTemplate = nullptr;
    // Pages without a template are passed over; if none has one, the widget keeps the font it
    // already has.
    for (CPropertyPage* page : m_pages) {
        if ((firstTemplate = page->GetTemplate()) != nullptr) {
            break;
        }
    }
    if (firstTemplate != nullptr) {
        widget->setFont(DialogFont(*firstTemplate));
    }
    const DialogBaseUnits units = BaseUnitsOf(widget->font());

    m_pTabs = new QTabWidget(widget);
    for (CPropertyPage* page : m_pages) {
        auto* container = new QWidget;
        const DialogTemplate* pageTemplate = page->GetTemplate();
        if (pageTemplate != nullptr) {
            // Page windows are created only when first shown, so the containers reserve the room
            // and the sheet fits its largest page from the start.
            container->setMinimumSize(
                units.ToPixels(0, 0, pageTemplate->cx, pageTemplate->cy).size());
        }
        // The page's caption is its tab's text.
        m_pTabs->addTab(container, pageTemplate != nullptr
                                       ? QString::fromStdString(
                                             TranslateText(kDialogContext, pageTemplate->caption))
                                       : QString());
    }
    // Connected after the tabs are added, because adding the first one already changes the current
    // index.
    QObject::connect(m_pTabs, &QTabWidget::currentChanged, m_pTabs,
                     [this](int index) { OnTabChosen(index); });

    // One rectangle carries three converted lengths: left and top are the margins, width is the
    // gap between buttons. With base units of 8 by 16 pixels, the margins are 7 * 8 / 4 = 14 and 7
    // * 16 / 8 = 14, and the gap is 4 * 8 / 4 = 8.
    const QRect margin = units.ToPixels(kMargin, kMargin, kButtonGap, 0);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(margin.width());
    buttons->addStretch();
    // Qt's own names of the standard buttons, in the user's language by Qt's translations; in
    // English the sheet's own, which gives Apply its mnemonic.
    const struct {
        int id;
        const char* qtName;
        const char* text;
    } kButtons[] = {{IDOK, "OK", "OK"},
                    {IDCANCEL, "Cancel", "Cancel"},
                    {ID_APPLY_NOW, "Apply", "&Apply"},
                    {IDHELP, "Help", "Help"}};
    for (const auto& each : kButtons) {
        QString text = QCoreApplication::translate("QPlatformTheme", each.qtName);
        // translate returns its source text when it finds no translation, so equality selects the
        // sheet's own text.
        if (text == QLatin1String(each.qtName)) {
            text = QString::fromUtf8(each.text);
        }
        auto* button = new QPushButton(text, widget);
        button->setFixedSize(units.ToPixels(0, 0, kButtonWidth, kButtonHeight).size());
        // Without this, a button that gets the focus would become the default. OK thus stays the
        // default, and Enter means OK even with the focus on Cancel.
        button->setAutoDefault(false);
        button->setDefault(each.id == IDOK);
        button->setEnabled(each.id != ID_APPLY_NOW);
        // The handle is read at the click, since the widget is not attached to the sheet until
        // this function has returned. Posting lets the click finish before the command is handled.
        QObject::connect(button, &QPushButton::clicked, button, [this, id = each.id] {
            PostMessage(GetSafeHwnd(), WM_COMMAND, static_cast<WPARAM>(id), 0);
        });
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margin.left(), margin.top(), margin.left(), margin.top());
    layout->setSpacing(margin.top());
    layout->addWidget(m_pTabs);
    layout->addLayout(buttons);
    // Sized once, before the window exists: the pages are all there is in it.
    layout->activate();
    widget->setFixedSize(widget->sizeHint());
    return widget;
}

// Makes nPage current without asking the page being left; OnTabChosen does that first. nPage must
// be a valid index.
void CPropertySheet::ActivatePage(int nPage) {
    CPropertyPage* page = m_pages[static_cast<std::size_t>(nPage)];
    {
        // Otherwise setting the index would come back through OnTabChosen.
        const QSignalBlocker quiet(m_pTabs);
        m_pTabs->setCurrentIndex(nPage);
    }
    m_nActive = nPage;
    if (!page->GetSafeHwnd()) {
        page->m_bFirstSetActive = true;
        // On failure the page remains the active one, but OnSetActive is not called.
        if (!page->CreateChild(m_pTabs->widget(nPage))) {
            return;
        }
        if (QWidget* pageWidget = page->GetWidget()) {
            pageWidget->show();
        }
    }
    page->OnSetActive();
}

// Qt has already switched tabs when this runs. Going from page 0 to page 2, the tabs are put back
// to 0, page 0 is validated, and only then does ActivatePage move to 2.
void CPropertySheet::OnTabChosen(int nPage) {
    if (m_nActive < 0 || nPage == m_nActive || nPage < 0) {
        return;
    }
    // The page being left shows until it has passed its validation.
    {
        const QSignalBlocker quiet(m_pTabs);
        m_pTabs->setCurrentIndex(m_nActive);
    }
    if (!m_pages[static_cast<std::size_t>(m_nActive)]->OnKillActive()) {
        return;
    }
    ActivatePage(nPage);
}

// Only the active page is validated here, because the others were validated when they were left.
// Pages never shown have no window and are skipped, so their members keep their values.
void CPropertySheet::OnOK() {
    if (m_nActive >= 0 && !m_pages[static_cast<std::size_t>(m_nActive)]->OnKillActive()) {
        return;
    }
    // A page that ends the run (refusing the OK) ends the rest of it too.
    for (CPropertyPage* page : m_pages) {
        if (page->GetSafeHwnd()) {
            page->OnOK();
            if (m_bEnded) {
                return;
            }
        }
    }
    EndDialog(IDOK);
}

// The help command goes to the parent, or to the application's main window when the sheet has
// none.
void CPropertySheet::OnHelp() {
    CWnd* target = m_pParentWnd;
    if (target == nullptr && AfxGetApp() != nullptr) {
        target = AfxGetApp()->m_pMainWnd;
    }
    if (target != nullptr) {
        target->SendMessage(WM_COMMAND, ID_HELP, 0);
    }
}

// Only records the result and stops the loop; DoModal destroys the windows once exec has returned.
// The result is kept in a member because a run can end before exec starts, and a later call
// replaces an earlier result.
void CPropertySheet::EndDialog(int nResult) {
    m_nModalResult = nResult;
    m_bEnded = true;
    if (auto* widget = static_cast<QDialog*>(GetWidget())) {
        widget->done(nResult);
    }
}

void CPropertySheet::DestroyPages() {
    for (CPropertyPage* page : m_pages) {
        if (page->GetSafeHwnd()) {
            page->DestroyWindow();
        }
    }
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        switch (LOWORD(static_cast<LPARAM>(wParam))) {
            case IDOK:
                OnOK();
                return 0;
            case IDCANCEL:
                // Cancel neither validates the active page nor calls the pages' OnOK. Members
                // already updated by leaving a tab are not restored here.
                EndDialog(IDCANCEL);
                return 0;
            case IDHELP:
                OnHelp();
                return 0;
            default:
                break;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
