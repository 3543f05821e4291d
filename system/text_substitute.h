// SPDX-License-Identifier: GPL-3.0-or-later
// Filling a text's placeholders ("%1", "%2", ...) with values.
#pragma once

#include <string>
#include <string_view>

// Replaces the first `mark` in text with value.
void Substitute(std::string& text, std::string_view mark, const std::string& value);
