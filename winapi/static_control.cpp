// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/static_control.h"

#include <QLabel>

#include "winapi/dialog_builder.h"

HICON CStatic::SetIcon(HICON hIcon) {
    auto* label = qobject_cast<QLabel*>(GetWidget());
    if (label == nullptr) {
        return nullptr;
    }
    HICON previous = StaticIconOf(label);
    // Every result sets its line's picture again, mostly the one it shows: a picture put in
    // place repaints the window around it.
    if (hIcon != previous) {
        SetStaticIcon(label, hIcon);
    }
    return previous;
}

HICON CStatic::GetIcon() const {
    auto* label = qobject_cast<const QLabel*>(GetWidget());
    return label != nullptr ? StaticIconOf(label) : nullptr;
}
