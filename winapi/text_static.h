// SPDX-License-Identifier: GPL-3.0-or-later
// The label behind a left-aligned text static.
#pragma once

class QLabel;
class QString;
class QWidget;

// A static whose rectangle holds one line keeps its text on that line: a longer text ends in an
// ellipsis where the line ends, and the whole text is the static's tooltip (followed by the
// label's own tooltip, when it has one). A taller static wraps
// its text at word breaks. Either way the text read back is the whole text.
QLabel* CreateTextStatic(QWidget* parent, bool oneLine);

// What a one-line static shows of its text: the text, or its start and an ellipsis.
QString ShownText(const QLabel* label);
