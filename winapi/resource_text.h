// SPDX-License-Identifier: GPL-3.0-or-later
// Texts the user reads, in the resources (the string table, templates, menus) and in the texts
// the program composes from them, in the user's language.
//
// Each such text is marked RESOURCE_TEXT(context, text) where it is written: the build has
// lupdate read the mark as QT_TRANSLATE_NOOP, so the text is collected under its context, and
// whatever shows the text asks TranslateText for it in that same context. English, the source,
// is what a text is until the program installs a translator. A text left unmarked (the probes'
// payload, the default host, the program's name) is data: it is in no translation, so it stays
// as it is in every language.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#define RESOURCE_TEXT(context, text) text

// The contexts the layer translates its resources in.
inline constexpr const char* kStringTableContext = "StringTable";
inline constexpr const char* kDialogContext = "Dialogs";
inline constexpr const char* kMenuContext = "Menus";

// Gives `source` in the user's language, or the empty text when it has no translation.
using TextTranslator = std::string (*)(const char* context, const char* source);

// Installs the translator every TranslateText asks from then on (null: none). Set it before
// threads that load texts start, as the program does first thing.
void SetTextTranslator(TextTranslator translator);

// `source` in the user's language, or `source` itself. Safe on any thread.
std::string TranslateText(const char* context, const char* source);

// `text` with each %1 ... %9 replaced by that argument, so that a translation puts them where its
// language wants them. A marker with no argument stays as it is.
std::string FormatText(std::string_view text, std::initializer_list<std::string> arguments);
