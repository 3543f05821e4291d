// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as their reader writes them: a person in the user's locale (its decimal mark, and the
// percent sign spaced as the language spaces it), a program in the C locale. The user's locale is
// the one the C library would take for numbers (LC_ALL, else LC_NUMERIC, else LANG), read once;
// it does not depend on anyone having called setlocale. Safe on any thread.
#pragma once

#include <cstdint>
#include <string>

enum class NumberReader {
    Person,   // tooltips, windows, the lines a person reads
    Program,  // performance data, files, settings: always C
};

// `scaled` in units of a tenth to the power of `decimals`, with that many digits after the
// mark: DecimalText(935, 1, ...) is "93.5" in C and for programs, "93,5" for a German reader.
// No grouping of thousands.
std::string DecimalText(std::int64_t scaled, int decimals, NumberReader reader);

// The same as a percentage for a person: "93.5%" in English, "93,5 %" in German and French
// (with a no-break space, narrow in French, as their typography has it).
std::string PercentText(std::int64_t scaled, int decimals);
