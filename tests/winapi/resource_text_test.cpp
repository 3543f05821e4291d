// SPDX-License-Identifier: GPL-3.0-or-later
// Texts with their arguments put where a translation wants them, and the translator every text
// is asked of.
#include "winapi/resource_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "winapi/string_table.h"

namespace {

TEST(FormatText, PutsEachArgumentAtItsMarkerOnce) {
    const struct {
        const char* text;
        std::initializer_list<std::string> arguments;
        const char* formatted;
    } cases[] = {
        {"between %1 and %2.", {"10", "20"}, "between 10 and 20."},
        {"%2 before %1", {"a", "b"}, "b before a"},
        {"%1 %2", {"/tmp/%2", "why"}, "/tmp/%2 why"},  // an argument's own marker stays
        {"100% of %1, %3 and %", {"x"}, "100% of x, %3 and %"},
        {"%1%1", {"ab"}, "abab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatText(c.text, c.arguments), c.formatted) << c.text;
    }
}

std::string German(const char* context, const char* source) {
    if (std::strcmp(context, kStringTableContext) == 0 &&
        std::strcmp(source, "Connection refused") == 0) {
        return "Verbindung abgelehnt";
    }
    return {};
}

TEST(TranslateText, AsksTheInstalledTranslatorAndKeepsTheSourceWhereItHasNothing) {
    EXPECT_EQ(TranslateText(kStringTableContext, "Connection refused"), "Connection refused");
    SetTextTranslator(&German);
    EXPECT_EQ(TranslateText(kStringTableContext, "Connection refused"), "Verbindung abgelehnt");
    EXPECT_EQ(TranslateText(kDialogContext, "Connection refused"), "Connection refused");
    EXPECT_EQ(LoadString(0xE01F), "Verbindung abgelehnt");  // the string table asks it too
    SetTextTranslator(nullptr);
    EXPECT_EQ(TranslateText(kStringTableContext, "Connection refused"), "Connection refused");
}

}  // namespace
