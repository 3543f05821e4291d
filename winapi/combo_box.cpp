// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/combo_box.h"

#include <QComboBox>
#include <QLineEdit>

#include "system/profile_text.h"
#include "winapi/dialog_builder.h"

namespace {

// Adds, finds and reads the entries of the Qt combo box behind a dialog control and limits its
// edit text. Each method first fetches the widget through ComboOf, which gives null when it is no
// combo box; the methods then answer CB_ERR, FALSE or an empty text.
QComboBox* ComboOf(const CWnd* wnd) {
    return qobject_cast<QComboBox*>(wnd->GetWidget());
}

}  // namespace

int CComboBox::AddString(const char* text) {
    QComboBox* combo = ComboOf(this);
    if (combo == nullptr) {
        return CB_ERR;
    }
    int index = combo->count();
    if (IsSortedCombo(combo)) {
        const CaseInsensitiveLess less;
        index = 0;
        // Stops at the first entry greater than text: adding "BEE" to "Ant", "bee", "Cat" passes
        // indexes 0 and 1 and inserts at 2.
        while (index < combo->count() && !less(text, combo->itemText(index).toStdString())) {
            ++index;
        }
    }
    // A combo box shows the first entry added to an empty list; this one keeps what it shows.
    const QString shown = combo->currentText();
    combo->insertItem(index, QString::fromStdString(text));
    if (combo->currentText() != shown) {
        combo->setEditText(shown);
    }
    return index;
}

int CComboBox::FindStringExact(int nIndexStart, const char* text) const {
    QComboBox* combo = ComboOf(this);
    if (combo == nullptr) {
        return CB_ERR;
    }
    const int count = combo->count();
    // The start entry itself is compared last: with 3 entries and nIndexStart 2, first is 3 and
    // the indexes tried are 0, 1, 2. An empty list never enters the loop, so the remainder is
    // never taken by 0.
    const int first = nIndexStart < 0 ? 0 : nIndexStart + 1;
    const CaseInsensitiveEqual equal;
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        if (equal(combo->itemText(index).toStdString(), text)) {
            return index;
        }
    }
    return CB_ERR;
}

int CComboBox::GetCount() const {
    QComboBox* combo = ComboOf(this);
    return combo != nullptr ? combo->count() : CB_ERR;
}

void CComboBox::GetLBText(int nIndex, CString& text) const {
    QComboBox* combo = ComboOf(this);
    text = combo != nullptr && nIndex >= 0 && nIndex < combo->count()
               ? combo->itemText(nIndex).toStdString()
               : CString{};
}

BOOL CComboBox::LimitText(int nMaxChars) {
    QComboBox* combo = ComboOf(this);
    // SetTextLimit also refuses an edit part that lacks the dialog builder's single-line
    // validator, which is what enforces the limit.
    if (combo == nullptr || combo->lineEdit() == nullptr) {
        return FALSE;
    }
    return SetTextLimit(combo->lineEdit(), nMaxChars) ? TRUE : FALSE;
}
