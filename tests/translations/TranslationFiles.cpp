/*
 * Helpers for translation tests. ReadTsFile loads a .ts file into a map keyed by context and
 * source text. UntranslatedJapanese scans C++ source for string literals containing Japanese
 * characters that are not arguments of tr, translate or QT_TRANSLATE_NOOP, and reports each as its
 * line number and text. StringLiterals is a light lexer that finds the literals while skipping
 * comments and character literals. ElementText rebuilds element text, including byte escapes.
 */
#include "TranslationFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace translations {

namespace {

// The text of the element the reader stands on, up to its end; lupdate writes
// control characters as <byte value="xd"/>.
QString ElementText(QXmlStreamReader& reader) {
    QString text;
    // Stops at the first end element. A byte element's own end is consumed by skipCurrentElement,
    // so the break is reached at the end of the outer element.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters()) {
            text += reader.text();
        } else if (reader.isStartElement() && reader.name() == u"byte") {
            const QString value = reader.attributes().value(QLatin1String("value")).toString();
            const uint code =
                value.startsWith(u'x') ? value.mid(1).toUInt(nullptr, 16) : value.toUInt();
            text += QChar(char16_t(code));
            reader.skipCurrentElement();
        } else if (reader.isEndElement()) {
            break;
        }
    }
    return text;
}

struct Literal {
    qsizetype begin = 0; // the opening quote
    qsizetype end = 0;   // after the closing quote
};

// The string literals of a C++ source, comments and character literals skipped.
QList<Literal> StringLiterals(const QString& source) {
    QList<Literal> literals;
    const qsizetype size = source.size();
    // Stops at the closing quote or at a newline. A backslash skips the next character, so an
    // escaped quote does not end the literal. Returns one past where it stopped.
    auto skipQuoted = [&](qsizetype i, QChar quote) {
        for (++i; i < size && source[i] != quote && source[i] != u'\n'; ++i) {
            if (source[i] == u'\\')
                ++i;
        }
        return i + 1;
    };
    for (qsizetype i = 0; i < size;) {
        // Comments are skipped so that quotes inside them are not taken as literals; an
        // unterminated block comment runs to the end.
        if (source.mid(i, 2) == u"//") {
            const qsizetype end = source.indexOf(u'\n', i);
            i = end < 0 ? size : end;
        } else if (source.mid(i, 2) == u"/*") {
            const qsizetype end = source.indexOf(u"*/", i + 2);
            i = end < 0 ? size : end + 2;
        } else if (source[i] == u'\'') {
            i = skipQuoted(i, u'\'');
        } else if (source[i] == u'"') {
            const qsizetype end = skipQuoted(i, u'"');
            literals.append({i, end});
            i = end;
        } else {
            ++i;
        }
    }
    return literals;
}

} // namespace

QMap<MessageKey, TsMessage> ReadTsFile(const QString& path) {
    QMap<MessageKey, TsMessage> messages;
    QFile file(path);
    // An unreadable file gives an empty map.
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader reader(&file);
    QString context;
    QString source;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = reader.name();
        if (name == u"name") {
            context = reader.readElementText();
        } else if (name == u"source") {
            source = ElementText(reader);
        } else if (name == u"translation") {
            TsMessage message;
            message.type = reader.attributes().value(QLatin1String("type")).toString();
            message.translation = ElementText(reader);
            // Pairs each translation with the most recent context and source; a repeated pair
            // replaces the earlier entry.
            messages.insert({context, source}, message);
        }
    }
    return messages;
}

QStringList UntranslatedJapanese(const QString& source) {
    static const QRegularExpression translationCall(
        QStringLiteral(R"((?:\btr|\btranslate|\bQT_TRANSLATE_NOOP)\(\s*(?:"[^"\n]*"\s*,\s*)?$)"));
    static const QRegularExpression prefix(QStringLiteral(R"((?:u8|u|U|L)$)"));
    const QList<Literal> literals = StringLiterals(source);
    QStringList found;
    for (qsizetype n = 0; n < literals.size(); ++n) {
        const QString text = source.mid(literals[n].begin, literals[n].end - literals[n].begin);
        if (!HasJapanese(text))
            continue;
        // Back over the literals this one continues ("a" "b" is one text).
        qsizetype first = n;
        // Stepping back only over whitespace, so for "a" "b" the call is looked for before "a".
        while (first > 0 &&
               source.mid(literals[first - 1].end, literals[first].begin - literals[first - 1].end)
                   .trimmed()
                   .isEmpty())
            --first;
        QString before = source.mid(0, literals[first].begin);
        // Drops a u8, u, U or L prefix directly before the quote, so u"…" inside tr( still
        // matches.
        before.remove(prefix);
        // Only the last 200 characters are kept, which bounds the regex work on large files.
        before = before.right(200);
        if (!translationCall.match(before).hasMatch())
            found << QStringLiteral("%1: %2")
                         .arg(source.left(literals[n].begin).count(u'\n') + 1)
                         .arg(text);
    }
    return found;
}

bool HasJapanese(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Hiragana and Katakana (0x3040 to 0x30FF) plus CJK Unified Ideographs (0x4E00 to 0x9FFF),
        // so a Han character alone is enough to count.
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF))
            return true;
    }
    return false;
}

} // namespace translations
