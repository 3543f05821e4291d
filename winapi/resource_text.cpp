// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/resource_text.h"

#include <atomic>
#include <string_view>

namespace {

// Keeps the process-wide translator in an atomic pointer, so a lookup on another thread sees
// either the old function or the new one, and fills numbered markers into texts.
std::atomic<TextTranslator> installed{nullptr};

}  // namespace

void SetTextTranslator(TextTranslator translator) {
    installed.store(translator);
}

std::string TranslateText(const char* context, const char* source) {
    if (const TextTranslator translator = installed.load(); translator != nullptr) {
        if (std::string translated = translator(context, source); !translated.empty()) {
            return translated;
        }
    }
    return source;
}

std::string FormatText(std::string_view text, std::initializer_list<std::string> arguments) {
    // One pass, so that an argument holding a marker of its own is left as it is.
    std::string formatted;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A character below '0' wraps to a huge number and fails the upper test; 0, which also
        // stands for a trailing %, fails the lower one. With two arguments, %3 is copied as text.
        const std::size_t number = at + 1 < text.size() ? text[at + 1] - '0' : 0;
        if (text[at] == '%' && number >= 1 && number <= arguments.size()) {
            formatted += arguments.begin()[number - 1];
            ++at;
        } else {
            formatted += text[at];
        }
    }
    return formatted;
}
