#include "settings/options_prop_sheet.h"

#include <new>

#include "app/keepalive_dlg.h"
#include "res/resource.h"
#include "settings/options_prop_page1.h"
#include "settings/options_prop_page2.h"

COptionsPropSheet::COptionsPropSheet(CKeepAliveDlg* pParentWnd)
    : CPropertySheet(IDS_OPTIONS_CAPTION, pParentWnd, 0),
      m_pPage1(new (std::nothrow) COptionsPropPage1(pParentWnd)),
      m_pPage2(new (std::nothrow) COptionsPropPage2) {
    if (m_pPage1 != nullptr) {
        AddPage(m_pPage1);
    }
    if (m_pPage2 != nullptr) {
        AddPage(m_pPage2);
    }
}

COptionsPropSheet::~COptionsPropSheet() {
    delete m_pPage1;
    delete m_pPage2;
}
