// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/text_substitute.h"

// Leaves text unchanged when mark is absent; marks inside value are not expanded here.
void Substitute(std::string& text, std::string_view mark, const std::string& value) {
    if (const std::size_t at = text.find(mark); at != std::string::npos) {
        text.replace(at, mark.size(), value);
    }
}
