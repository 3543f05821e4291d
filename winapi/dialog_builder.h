// SPDX-License-Identifier: GPL-3.0-or-later
// Builds a dialog's widgets from its template, with dialog units converted from the dialog
// font's average character size as the original platform did.
#pragma once

#include <QFont>
#include <QRect>
#include <utility>
#include <vector>

#include "winapi/dialog_template.h"
#include "winapi/icon.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// Pixels per 4 horizontal and per 8 vertical dialog units.
struct DialogBaseUnits {
    int x;
    int y;
    QRect ToPixels(int left, int top, int width, int height) const;
};

// The template's font, or the desktop's default UI font at the template's size when the system
// has no font of that name.
QFont DialogFont(const DialogTemplate& dialogTemplate);
DialogBaseUnits BaseUnitsOf(const QFont& font);

// Sizes the dialog and its window flags, and creates its controls as children of it, in
// template order. Returns the controls that have ids.
std::vector<std::pair<int, QWidget*>> BuildDialog(const DialogTemplate& dialogTemplate,
                                                  QWidget* dialog);

// The most characters a single-line box of a template takes, typed or pasted; 0 for no limit of
// its own. False for a box the templates did not make.
bool SetTextLimit(QLineEdit* edit, int nMaxChars);

// Whether the template asked the combo box to keep its list sorted.
bool IsSortedCombo(const QComboBox* combo);

// The picture of an icon static, and its description as the static's accessible name; a null
// icon clears both. The control takes the icon's size.
void SetStaticIcon(QLabel* label, HICON icon);
HICON StaticIconOf(const QLabel* label);
