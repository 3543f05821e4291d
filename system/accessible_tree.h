// SPDX-License-Identifier: GPL-3.0-or-later
// How assistive technology meets a window's widgets where their place among their siblings does
// not say it: which children a widget has for a reader and in what order (a line drawn inside a
// group box but made beside it reads inside it; a picture whose line says the same is left out),
// and a description worked out each time a reader asks for it, so it is never out of date.
// Needs the QApplication; safe to call before or after assistive technology first looks.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QAccessibleInterface;
class QWidget;

// A reader meets `children` as `container`'s children, in this order, and no others of its.
void SetAccessibleChildren(QWidget* container, const std::vector<QWidget*>& children);

// A reader meets what `children` gives, each time it asks, as `container`'s children: objects
// that are not widgets (the links and pictures of a page), which their giver owns and registers.
void SetAccessibleChildren(QWidget* container,
                           std::function<std::vector<QAccessibleInterface*>()> children);

// A reader hears what `describe` says now as the widget's description.
void SetAccessibleDescriber(QWidget* widget, std::function<QString()> describe);

// A text as a reader hears it and as it is shown: the mnemonic's marker taken out, "&&" read as
// one '&'.
QString WithoutMnemonic(const QString& text);
