// SPDX-License-Identifier: GPL-3.0-or-later
// Icons: LoadIcon on the application's icon table. The table is data the application supplies
// (ApplicationIconTable); its pictures are drawn as system/icon_drawing.h draws them, one handle
// per id for the whole process.
#pragma once

#include <span>

#include "system/icon_drawing.h"
#include "winapi/win_types.h"

class QIcon;

using HICON = const QIcon*;

struct IconResource {
    UINT id;
    // What the picture tells, for assistive technology where a window shows it.
    const char* description;
    IconPicture picture;
};

// Defined by the application's resources.
std::span<const IconResource> ApplicationIconTable();

// The system's stock Windows logo. There are no stock icons here: it loads as null.
inline constexpr UINT IDI_WINLOGO = 32517;

// Null for an id the table does not hold or whose picture cannot be read. Main thread only; needs
// the QApplication.
HICON LoadIcon(UINT id);

// The description of an icon LoadIcon gave; empty for null.
const char* IconDescription(HICON icon);
