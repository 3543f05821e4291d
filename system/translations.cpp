// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The program's first, so that its texts win over Qt's.
std::vector<std::unique_ptr<QTranslator>> loaded;

// The locale of messages, as the C library picks it.
std::string_view MessagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

bool IsSourceLanguage(std::string_view locale) {
    return locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

// name_<language>.qm in `folder` for the first of the locale's languages that has one; null for
// none.
std::unique_ptr<QTranslator> Load(const QLocale& locale, const QString& name,
                                  const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
        return nullptr;
    }
    return translator;
}

// Where the program's translations are looked for, in order.
std::vector<std::string> TranslationFolders(const std::string& exePath) {
    const std::filesystem::path exe(exePath);
    const std::string name = exe.stem().string();
    const std::filesystem::path bin = exe.parent_path();
    return {(bin / ".." / "share" / name / "translations").lexically_normal().string(),
            (bin / "translations").lexically_normal().string()};
}

}  // namespace

void LoadTranslations(const std::string& exePath) {
    loaded.clear();
    if (IsSourceLanguage(MessagesLocale())) {
        return;
    }
    const QString name = QString::fromStdString(std::filesystem::path(exePath).stem().string());
    for (const std::string& folder : TranslationFolders(exePath)) {
        if (auto own = Load(QLocale::system(), name, QString::fromStdString(folder))) {
            loaded.push_back(std::move(own));
            break;
        }
    }
    // Qt's texts in the language the program speaks, not in one it has no translation for.
    if (!loaded.empty()) {
        if (auto qt = Load(QLocale(loaded.front()->language()), QStringLiteral("qtbase"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            loaded.push_back(std::move(qt));
        }
    }
}

void InstallTranslations() {
    for (const auto& translator : loaded) {
        QCoreApplication::installTranslator(translator.get());
    }
}

std::string TranslatedText(const char* context, const char* source) {
    for (const auto& translator : loaded) {
        if (const QString text = translator->translate(context, source); !text.isEmpty()) {
            return text.toStdString();
        }
    }
    return {};
}

std::string TranslationLanguage() {
    if (loaded.empty()) {
        return {};
    }
    // The file's language may name a country too; the language is what pages are kept by.
    const QString name = QLocale(loaded.front()->language()).name();
    return name.left(name.indexOf(QLatin1Char('_'))).toStdString();
}
