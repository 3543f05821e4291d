// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/options_prop_sheet.h"

#include <new>

#include "res/resource.h"
#include "settings/options_prop_page1.h"
#include "settings/options_prop_page2.h"
#include "settings/options_prop_page3.h"

// Builds the Options sheet from three pages allocated with nothrow: a page that could not be
// allocated is null and is left out, the others keeping their order. The sheet owns the pages, and
// its destructor frees them.
COptionsPropSheet::COptionsPropSheet(CWnd* pParentWnd, COptionsOwner* pOwner)
    : CPropertySheet(IDS_OPTIONS_CAPTION, pParentWnd, 0),
      m_pPage1(new (std::nothrow) COptionsPropPage1(pOwner)),
      m_pPage2(new (std::nothrow) COptionsPropPage2),
      m_pPage3(new (std::nothrow) COptionsPropPage3) {
    if (m_pPage1 != nullptr) {
        AddPage(m_pPage1);
    }
    if (m_pPage2 != nullptr) {
        AddPage(m_pPage2);
    }
    if (m_pPage3 != nullptr) {
        AddPage(m_pPage3);
    }
}

// A page left null needs no test here, since deleting a null pointer does nothing.
COptionsPropSheet::~COptionsPropSheet() {
    delete m_pPage1;
    delete m_pPage2;
    delete m_pPage3;
}
