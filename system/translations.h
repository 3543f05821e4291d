// SPDX-License-Identifier: GPL-3.0-or-later
// A program's translations and Qt's own, for the language the user reads.
//
// The program's are <name>_<language>.qm, <name> the executable's own, in its translations
// folder: installed (<bin>/../share/<name>/translations/) or beside the build
// (<bin>/translations/). Qt's are qtbase_<language>.qm in Qt's translations folder, for the texts
// of Qt's own (standard buttons, a text box's menu). The language is the first of the user's that
// has a file, as Qt's system locale lists them (LANGUAGE, else LC_ALL, LC_MESSAGES or LANG). A
// messages locale of C or POSIX (or none) is the source language, English, whatever LANGUAGE
// says, as for every program of the system.
#pragma once

#include <string>

// Loads the translations for the user's language, replacing those loaded before. Needs no
// QCoreApplication; call it before other threads ask for texts.
void LoadTranslations(const std::string& exePath);

// Hands what LoadTranslations loaded to the QCoreApplication, which must exist, so that Qt's own
// texts follow it too.
void InstallTranslations();

// `source` in the user's language, or the empty text when no loaded translation has it.
// Safe on any thread once loaded.
std::string TranslatedText(const char* context, const char* source);

// The language of the program's loaded translation ("de", "fr"), or the empty text for English,
// the source language: what other texts in the user's language (the help page) follow.
std::string TranslationLanguage();
