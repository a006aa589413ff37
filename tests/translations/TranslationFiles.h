#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace translations {

// A message of a .ts file: its context and Japanese source text.
using MessageKey = QPair<QString, QString>;

struct TsMessage {
    QString translation;
    // The translation element's type: empty when finished, else "unfinished",
    // "vanished", "obsolete".
    QString type;
};

// The messages of a .ts file; an empty map when it cannot be read.
QMap<MessageKey, TsMessage> ReadTsFile(const QString& path);

// The Japanese string literals of a C++ source that bypass the translation,
// as "line: literal": every literal holding kana or kanji must be (a part of)
// the text argument of tr(), QCoreApplication::translate() or
// QT_TRANSLATE_NOOP(). Comments are skipped.
QStringList UntranslatedJapanese(const QString& source);

// Whether the text holds kana or kanji (full-width forms aside).
bool HasJapanese(const QString& text);

} // namespace translations
