// SPDX-License-Identifier: GPL-3.0-or-later
// Icons drawn from an XPM picture and, where it has one, its vector form: the XPM at its own
// size, the vector form drawn afresh at every other, so a panel that asks for a larger icon gets
// one drawn at that size, never an enlargement.
#pragma once

#include <span>

class QIcon;

struct IconPicture {
    const char* const* xpm;
    // The same picture as SVG text, or null. An element whose id is an XPM symbol, written as
    // id="U" fill="#FFFFFF", takes that symbol's colour from `colours` too.
    const char* svg;
    // XPM colour lines ("U c #FFFF00") that take the place of the picture's own lines for the
    // same symbols, so variants of one picture need no copies of it.
    std::span<const char* const> colours = {};
};

// A null icon when the picture or its vector form cannot be read. Needs the QApplication.
QIcon DrawIcon(const IconPicture& picture);
