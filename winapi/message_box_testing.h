// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: message boxes recorded instead of shown.
#pragma once

#include <vector>

#include "winapi/string_table.h"
#include "winapi/win_types.h"

struct RecordedMessageBox {
    CString caption;
    CString text;
    UINT type;
};

// While one lives, message boxes are recorded instead of shown, and answered with IDOK. The
// newest recorder takes them; the one before it is back in place when it goes.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<RecordedMessageBox>& Boxes() const { return m_boxes; }
    void Clear() { m_boxes.clear(); }

private:
    friend int AfxMessageBox(const CString& text, UINT type);
    std::vector<RecordedMessageBox> m_boxes;
    MessageBoxRecorder* m_pPrevious;
};
