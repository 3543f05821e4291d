// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: replacements of a settings file that fail at a chosen step, and their count.
#pragma once

#include "system/file_replace_testing.h"

using ProfileWriteStep = FileWriteStep;
using ScopedProfileWriteFailure = ScopedFileWriteFailure;

// How many times this process has put a new settings file in place.
unsigned long long ProfileReplacements();
