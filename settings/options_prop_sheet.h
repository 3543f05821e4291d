// The Options sheet: the Properties page, then the Advanced page, over the main window. Each page
// writes its values to the profile on OK; the caller learns only the result.
#pragma once

#include "winapi/property_sheet.h"

class CKeepAliveDlg;
class COptionsPropPage1;
class COptionsPropPage2;

class COptionsPropSheet : public CPropertySheet {
public:
    explicit COptionsPropSheet(CKeepAliveDlg* pParentWnd);
    ~COptionsPropSheet() override;

    COptionsPropPage1* m_pPage1;
    COptionsPropPage2* m_pPage2;
};
