// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as a program reads them: the decimal places where the scale puts them, whatever the
// size or sign. (Each language's mark and percent sign: translation_test, under each locale.)
#include "system/locale_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(LocaleNumbers, TheScaleSetsTheDecimalPlaces) {
    const struct {
        std::int64_t scaled;
        int decimals;
        const char* text;
    } cases[] = {
        {935, 1, "93.5"},
        {5, 3, "0.005"},
        {412, 3, "0.412"},
        {1000, 3, "1.000"},
        {0, 1, "0.0"},
        {-5, 1, "-0.5"},
        {123456789, 0, "123456789"},
        {std::numeric_limits<std::int64_t>::min(), 0, "-9223372036854775808"},
        {std::numeric_limits<std::int64_t>::min(), 2, "-92233720368547758.08"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalText(c.scaled, c.decimals, NumberReader::Program), c.text)
            << c.scaled << " / 10^" << c.decimals;
    }
}

}  // namespace
