// SPDX-License-Identifier: GPL-3.0-or-later
// The help page's title, as res/help/tethrin.html has it: the help window shows it as its own
// title in the user's language (system/help_window, context "HelpPage").
#pragma once

#include "winapi/resource_text.h"

inline constexpr const char* kHelpPageTitle = RESOURCE_TEXT("HelpPage", "Tethrin Help");
