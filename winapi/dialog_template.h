// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog templates: a dialog resource's caption, styles, font and controls, in dialog units. The
// table is data the application supplies (ApplicationDialogTable).
#pragma once

#include <span>

#include "winapi/win_types.h"

// Window styles a template can carry.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD DS_MODALFRAME = 0x00000080;
inline constexpr DWORD DS_SETFONT = 0x00000040;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
// A page of a property sheet: a window inside the sheet, its caption the tab's text.
inline constexpr DWORD WS_CHILD = 0x40000000;

// Control styles a template can carry.
inline constexpr DWORD WS_TABSTOP = 0x00010000;  // reached with the Tab key
inline constexpr DWORD WS_GROUP = 0x00020000;    // starts a group of automatic radio buttons
inline constexpr DWORD CBS_SORT = 0x0100;        // the combo box keeps its list sorted

// The id of a control nothing refers to.
inline constexpr int IDC_STATIC = -1;

enum class DialogControlKind {
    GroupBox,
    LeftText,   // a left-aligned text static
    RightText,  // a right-aligned text static
    Icon,       // an icon static; it takes the size of its icon
    PushButton,
    DefPushButton,
    Edit,           // a single-line edit box
    DropDownCombo,  // an editable drop-down combo box; its height in the template is the list's
    AutoCheckBox,
    AutoRadioButton,  // checking one unchecks the others of its group
};

struct DialogControl {
    int id;
    DialogControlKind kind;
    const char* text;  // empty for an icon
    UINT iconId;       // an icon static's picture; 0 for none
    int x;
    int y;
    int cx;
    int cy;
    DWORD style = 0;
    // What a reader calls a box whose labels do not say it (the words around a count); null for
    // the label's own text.
    const char* accessibleName = nullptr;
};

struct DialogTemplate {
    UINT id;
    const char* caption;
    DWORD style;
    DWORD exStyle;
    int cx;  // client area
    int cy;
    const char* fontName;
    int fontPointSize;
    std::span<const DialogControl> controls;
};

// Defined by the application's resources.
std::span<const DialogTemplate> ApplicationDialogTable();

// Null for an id the table does not hold.
const DialogTemplate* FindDialogTemplate(UINT id);
