// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog data exchange of values: an unsigned integer in an edit box, and its range check. A
// refused text shows the framework's message and fails the exchange with the focus on the box.
#pragma once

#include "winapi/dialog.h"

// Saving: blanks and tabs, an unsigned decimal number that fits in 32 bits, blanks and tabs;
// anything else is refused with "Please enter a positive integer." Loading: the number in
// decimal.
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);

// Saving only: a value outside minVal..maxVal is refused with "Please enter an integer between
// <minVal> and <maxVal>." on the control of the exchange before it.
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
