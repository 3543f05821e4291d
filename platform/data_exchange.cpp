/*
 * Carries an unsigned number between a dialog's edit control and a variable, and checks its range.
 * The exchange object's m_bSaveAndValidate picks the direction: false fills the control, true
 * reads it back. Bad input shows a message and then calls Fail, which must not return, since the
 * code after it relies on a control or a parsed number.
 */
#include "platform/data_exchange.h"

#include <cstdint>
#include <limits>
#include <string>

#include "platform/message_box.h"

namespace {

// The framework's own strings; the application's table holds their texts.
constexpr UINT kParseUintStringId = 61719;
constexpr UINT kParseIntRangeStringId = 61714;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool ParseUnsigned(const CString& text, UINT& value) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    const std::size_t digitsStart = i;
    std::uint64_t number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
        // Checked after each digit, so the 64-bit number cannot wrap however long the text is.
        // With a 32-bit UINT, 4294967295 passes and 4294967296 is refused.
        if (number > std::numeric_limits<UINT>::max()) {
            return false;
        }
    }
    // Empty text, blanks alone and a sign such as in "-5" all end here.
    if (i == digitsStart) {
        return false;
    }
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    if (i != text.size()) {
        return false;
    }
    value = static_cast<UINT>(number);
    return true;
}

void ReplaceAll(CString& text, const CString& placeholder, const CString& value) {
    // The search goes on behind the inserted value, so a value that holds the placeholder is not
    // replaced again.
    for (std::size_t at = text.find(placeholder); at != CString::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    CWnd* control = pDX->PrepareEditCtrl(nIDC);
    if (control == nullptr) {
        pDX->Fail();
    }
    if (!pDX->m_bSaveAndValidate) {
        control->SetWindowText(std::to_string(value));
        return;
    }
    UINT parsed = 0;
    if (!ParseUnsigned(control->GetWindowText(), parsed)) {
        AfxMessageBox(kParseUintStringId, MB_OK);
        pDX->Fail();
    }
    // Assigned only after a full parse, so refused text leaves the caller's variable as it was.
    value = parsed;
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) {
        return;
    }
    CString message = LoadString(kParseIntRangeStringId);
    ReplaceAll(message, "%1", std::to_string(minVal));
    ReplaceAll(message, "%2", std::to_string(maxVal));
    AfxMessageBox(message, MB_OK);
    pDX->Fail();
}
