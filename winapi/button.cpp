// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/button.h"

#include <QAbstractButton>
#include <QButtonGroup>

// Reads and sets the checked mark of the Qt button behind a control. With no widget, or one that
// is no button, it reads as unchecked and a set does nothing.
int CButton::GetCheck() const {
    auto* button = qobject_cast<const QAbstractButton*>(GetWidget());
    return button != nullptr && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck) {
    auto* button = qobject_cast<QAbstractButton*>(GetWidget());
    if (button == nullptr || !button->isCheckable()) {
        return;
    }
    QButtonGroup* group = button->group();
    const bool exclusive = group != nullptr && group->exclusive();
    // An exclusive group would uncheck the others and refuse to clear its checked button, so it is
    // suspended for this one change.
    if (exclusive) {
        group->setExclusive(false);
    }
    button->setChecked(nCheck == BST_CHECKED);
    if (exclusive) {
        group->setExclusive(true);
    }
}
