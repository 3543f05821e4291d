// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: how many replacements of a settings file there have been.
#pragma once

// How many times this process has put a new settings file in place.
unsigned long long ProfileReplacements();
