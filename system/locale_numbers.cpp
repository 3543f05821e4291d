// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/locale_numbers.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string_view>

namespace {

// What comes between a number and its percent sign, by language; none where it is not listed.
struct PercentSpacing {
    std::string_view language;
    std::string_view space;
};
constexpr std::string_view kNoBreakSpace = "\u00A0";
constexpr std::string_view kNarrowNoBreakSpace = "\u202F";
constexpr PercentSpacing kPercentSpacings[] = {
    {"cs", kNoBreakSpace}, {"da", kNoBreakSpace}, {"de", kNoBreakSpace},
    {"es", kNoBreakSpace}, {"fi", kNoBreakSpace}, {"fr", kNarrowNoBreakSpace},
    {"nb", kNoBreakSpace}, {"ru", kNoBreakSpace}, {"sv", kNoBreakSpace},
};

struct UserNumbers {
    std::string decimalMark = ".";
    std::string percentSpace;
};

// The locale's name as the C library picks it for LC_NUMERIC.
std::string_view NumericLocaleName() {
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

UserNumbers ReadUserNumbers() {
    UserNumbers numbers;
    // A locale the system does not have is C, for the mark and the spacing alike.
    const locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
        return numbers;
    }
    if (const char* mark = nl_langinfo_l(RADIXCHAR, locale); mark != nullptr && *mark != '\0') {
        numbers.decimalMark = mark;
    }
    freelocale(locale);
    const std::string_view name = NumericLocaleName();
    const std::string_view language = name.substr(0, name.find_first_of("_.@"));
    for (const PercentSpacing& spacing : kPercentSpacings) {
        if (spacing.language == language) {
            numbers.percentSpace = spacing.space;
        }
    }
    return numbers;
}

const UserNumbers& User() {
    static const UserNumbers numbers = ReadUserNumbers();
    return numbers;
}

}  // namespace

std::string DecimalText(std::int64_t scaled, int decimals, NumberReader reader) {
    const bool negative = scaled < 0;
    // Through the unsigned type, so that the most negative value has a magnitude too.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string digits = std::to_string(magnitude);
    if (decimals <= 0) {
        return (negative ? "-" : "") + digits;
    }
    const auto places = static_cast<std::size_t>(decimals);
    if (digits.size() <= places) {
        digits.insert(0, places + 1 - digits.size(), '0');
    }
    const std::string& mark = reader == NumberReader::Person ? User().decimalMark : ".";
    digits.insert(digits.size() - places, mark);
    return (negative ? "-" : "") + digits;
}

std::string PercentText(std::int64_t scaled, int decimals) {
    return DecimalText(scaled, decimals, NumberReader::Person) + User().percentSpace + "%";
}
