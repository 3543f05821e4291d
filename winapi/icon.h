// Icons: LoadIcon on the application's icon table. The table is data the application supplies
// (ApplicationIconTable); the pictures are XPM images, one handle per id for the whole process.
// A picture with a vector form is drawn from it at every size but its XPM's own, so a panel that
// asks for a larger icon gets one drawn at that size, never an enlargement.
#pragma once

#include <span>

#include "winapi/win_types.h"

class QIcon;

using HICON = const QIcon*;

struct IconResource {
    UINT id;
    const char* const* xpm;
    // The same picture as SVG text, or null. An element whose id is an XPM symbol, written as
    // id="U" fill="#FFFFFF", takes that symbol's colour from `colours` too.
    const char* svg;
    // XPM colour lines ("U c #FFFF00") that take the place of the picture's own lines for the same
    // symbols, so variants of one picture need no copies of it.
    std::span<const char* const> colours = {};
};

// Defined by the application's resources.
std::span<const IconResource> ApplicationIconTable();

// The system's stock Windows logo. There are no stock icons here: it loads as null.
inline constexpr UINT IDI_WINLOGO = 32517;

// Null for an id the table does not hold or whose picture cannot be read. Main thread only; needs
// the QApplication.
HICON LoadIcon(UINT id);
