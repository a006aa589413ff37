#pragma once

#include <QString>

class QCoreApplication;

// The language of the interface. The program's texts are written in Japanese,
// which it shows unless the user chose otherwise; English comes from the
// translation built into the program (translations/vitrelle_en.ts). The choice
// is read once at start, so a change shows from the next start on.
enum class UiLanguage {
    Japanese = 0,
    English = 1,
    // Follow the environment: LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
    System = 2,
};

// The stored value of the choice (section "Settings", key "UiLanguage"); an
// unknown number reads as Japanese.
inline const QString uiLanguageKey = QStringLiteral("UiLanguage");
UiLanguage UiLanguageFromStored(int stored);

// The language the interface shows for a choice: Japanese or English. Only
// System looks at the environment, as POSIX programs do: the first of
// LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG that is set decides;
// a Japanese locale ("ja", "ja_JP.UTF-8") gives Japanese, any other one
// (including "C") English, none at all Japanese.
UiLanguage ResolveUiLanguage(UiLanguage chosen);
UiLanguage UiLanguageOfLocaleName(const QString& name);

// Installs the program's texts for the language on the application (nothing
// for Japanese) and returns the language in force. Qt's own texts (buttons,
// file dialogs) are left to the caller.
UiLanguage InstallUiLanguage(QCoreApplication& application, UiLanguage chosen);
