/*
 * Turns the stored interface-language choice into the language shown, and installs the English
 * translation when that is the result. UiLanguageFromStored reads the setting, ResolveUiLanguage
 * settles System against the environment through UiLanguageOfLocaleName, and InstallUiLanguage
 * resolves the choice and loads the built-in English texts, falling back to Japanese when they
 * cannot be loaded.
 */
#include "imaging/UiLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

UiLanguage UiLanguageFromStored(int stored) {
    switch (stored) {
    case int(UiLanguage::English):
        return UiLanguage::English;
    case int(UiLanguage::System):
        return UiLanguage::System;
    default:
        return UiLanguage::Japanese;
    }
}

UiLanguage UiLanguageOfLocaleName(const QString& name) {
    if (name.isEmpty())
        return UiLanguage::Japanese;
    // Only a "ja" prefix counts: "ja_JP.UTF-8" gives Japanese, while "C", "POSIX" or "en_US" give
    // English.
    return name.startsWith(QLatin1String("ja")) ? UiLanguage::Japanese : UiLanguage::English;
}

UiLanguage ResolveUiLanguage(UiLanguage chosen) {
    if (chosen != UiLanguage::System)
        return chosen;
    // LANGUAGE is a list of preferences separated by colons; its first one counts.
    const QString language = qEnvironmentVariable("LANGUAGE").section(u':', 0, 0);
    if (!language.isEmpty())
        return UiLanguageOfLocaleName(language);
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return UiLanguageOfLocaleName(value);
    }
    return UiLanguage::Japanese;
}

UiLanguage InstallUiLanguage(QCoreApplication& application, UiLanguage chosen) {
    const UiLanguage language = ResolveUiLanguage(chosen);
    if (language != UiLanguage::English)
        return UiLanguage::Japanese;
    // The application is the translator's parent, so it owns it.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral(":/i18n/vitrelle_en.qm"))) {
        // A translator that failed to load is never installed; the interface keeps its Japanese
        // texts, and the result says so.
        delete translator;
        return UiLanguage::Japanese;
    }
    QCoreApplication::installTranslator(translator);
    return UiLanguage::English;
}
