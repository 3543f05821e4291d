// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/data_exchange.h"

#include <charconv>
#include <string>
#include <system_error>

#include "winapi/message_box.h"
#include "winapi/resource_text.h"

namespace {

// A decimal number with blanks or tabs around it and nothing else; no sign, and it must fit.
bool ParseUnsigned(const CString& text, UINT& value) {
    const std::size_t begin = text.find_first_not_of(" \t");
    // Empty or all-blank text stops here, so the search for the last non-blank below always finds
    // one.
    if (begin == CString::npos) {
        return false;
    }
    const char* end = text.data() + text.find_last_not_of(" \t") + 1;
    const auto [stop, error] = std::from_chars(text.data() + begin, end, value);
    // Overflow or a leading sign sets error; "12a" parses as 12 but leaves stop at the "a", short
    // of end, and is refused too.
    return error == std::errc{} && stop == end;
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    CWnd* control = pDX->PrepareEditCtrl(nIDC);
    if (control == nullptr) {
        // Fail throws, so control is not null past this point.
        pDX->Fail();
    }
    if (!pDX->m_bSaveAndValidate) {
        control->SetWindowText(std::to_string(value));
        return;
    }
    // Parsed into a local, so a refused text leaves the caller's value as it was.
    UINT parsed = 0;
    if (!ParseUnsigned(control->GetWindowText(), parsed)) {
        AfxMessageBox(AFX_IDP_PARSE_UINT, MB_OK);
        pDX->Fail();
    }
    value = parsed;
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) {
        return;
    }
    // The message has to come before Fail, which does not return.
    AfxMessageBox(FormatText(LoadString(AFX_IDP_PARSE_INT_RANGE),
                             {std::to_string(minVal), std::to_string(maxVal)}),
                  MB_OK);
    pDX->Fail();
}
