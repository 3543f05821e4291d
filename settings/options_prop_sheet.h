// SPDX-License-Identifier: GPL-3.0-or-later
// The Options sheet: the Properties page, the Advanced page and the Notifications page, over the
// main window, which also answers what a page asks of the program (pOwner). Each page writes its
// values to the profile on OK; the caller learns only the result.
#pragma once

#include "winapi/property_sheet.h"

class COptionsOwner;
class COptionsPropPage1;
class COptionsPropPage2;
class COptionsPropPage3;

class COptionsPropSheet : public CPropertySheet {
public:
    COptionsPropSheet(CWnd* pParentWnd, COptionsOwner* pOwner);
    ~COptionsPropSheet() override;

    COptionsPropPage1* m_pPage1;
    COptionsPropPage2* m_pPage2;
    COptionsPropPage3* m_pPage3;
};
