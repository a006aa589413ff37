/*
 * Checks that the program's Japanese user-facing text goes through Qt translation and that the
 * English .ts file is complete and matches the sources. The scan rows fix what
 * UntranslatedJapanese accepts and reports. A per-folder test then runs that scan over every .cpp
 * and .h file. everyMessageFinished checks each message read from the .ts file, and matchesSources
 * runs lupdate on a copy of the file and compares its message keys with the checked-in ones. The
 * source directory, folders, lupdate path and options come from build-time macros, and the lists
 * are split on spaces.
 */
#include "TranslationFiles.h"
#include "common/TestRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace translations;

namespace {

const QString sourceDir = QStringLiteral(VITRELLE_SOURCE_DIR);
const QString tsFile = sourceDir + QStringLiteral("/translations/vitrelle_en.ts");

// SkipEmptyParts drops runs of spaces, so "src  ui" still gives two folders and no empty one.
QStringList TranslatedFolders() {
    return QStringLiteral(VITRELLE_TRANSLATED_FOLDERS).split(u' ', Qt::SkipEmptyParts);
}

QString ReadText(const QString& path) {
    QFile file(path);
    // An unreadable file yields an empty text, so the scan reports nothing for it, though it still
    // counts as a scanned file.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The placeholders of a text, sorted: "%1", "%2".
QStringList Placeholders(const QString& text) {
    // Only one digit is taken after %, so "%12" matches as "%1". Sorting makes order irrelevant:
    // "%2 of %1" and "%1 of %2" both give {"%1", "%2"}. A reordered translation therefore passes,
    // but a dropped or doubled placeholder does not.
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found << match.captured();
    found.sort();
    return found;
}

QString Describe(const MessageKey& key) {
    return key.first + QStringLiteral(": ") + key.second;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What the scan below accepts and what it reports.
    void scan_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("tr") << QStringLiteral("x = tr(\"開く\");") << QStringList{};
        QTest::newRow("translate")
            << QStringLiteral("QCoreApplication::translate(\"C\", \"開く\")") << QStringList{};
        QTest::newRow("marked for later")
            << QStringLiteral("{1, QT_TRANSLATE_NOOP(\"Command\", \"開く\")},") << QStringList{};
        QTest::newRow("continued over lines")
            << QStringLiteral("tr(\"ab\"\n   \"開く\")") << QStringList{};
        QTest::newRow("comments") << QStringLiteral("// \"開く\"\n/* \"閉じる\" */ int x;")
                                  << QStringList{};
        QTest::newRow("ASCII text") << QStringLiteral("QStringLiteral(\"Ctrl+\")") << QStringList{};
        // Line numbers start at 1 and count from the start of the text, so a literal after one
        // newline is reported as "2:", with its quotes kept.
        QTest::newRow("bare literal")
            << QStringLiteral("a;\nlabel->setText(QStringLiteral(\"開く\"));")
            << QStringList{QStringLiteral("2: \"開く\"")};
        QTest::newRow("char16_t literal")
            << QStringLiteral("{1, u\"開く\"},") << QStringList{QStringLiteral("1: \"開く\"")};
        QTest::newRow("a call that is not tr")
            << QStringLiteral("Str(\"開く\")") << QStringList{QStringLiteral("1: \"開く\"")};
        // The double quote inside '"' must not open a string, or the quotes after it would pair up
        // wrongly and hide the literal.
        QTest::newRow("quote in a character literal")
            << QStringLiteral("c == '\"' ? QString(\"開く\") : x")
            << QStringList{QStringLiteral("1: \"開く\"")};
    }
    void scan() {
        QFETCH(QString, source);
        QFETCH(QStringList, expected);
        QCOMPARE(UntranslatedJapanese(source), expected);
    }

    // Every Japanese text of the program's folders reaches the user through the
    // translation, so that English replaces all of them.
    void noJapaneseOutsideTranslation_data() {
        QTest::addColumn<QString>("folder");
        for (const QString& folder : TranslatedFolders())
            QTest::newRow(qPrintable(folder)) << folder;
    }
    void noJapaneseOutsideTranslation() {
        QFETCH(QString, folder);
        QStringList found;
        int files = 0;
        // Subfolders are searched too, and each finding is reported as a path relative to the
        // source directory, followed by the scan's "line: literal".
        QDirIterator it(sourceDir + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            for (const QString& place : UntranslatedJapanese(ReadText(path)))
                found << QDir(sourceDir).relativeFilePath(path) + u':' + place;
        }
        // Fails on a misspelled or empty folder, which would otherwise pass without scanning
        // anything.
        QVERIFY(files > 0);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // Each message has its English text, with the same placeholders.
    void everyMessageFinished() {
        const QMap<MessageKey, TsMessage> messages = ReadTsFile(tsFile);
        // An unreadable .ts file yields an empty map, which would pass every check below, so a
        // minimum size is required.
        QVERIFY(messages.size() > 200);
        QStringList faults;
        for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
            const TsMessage& message = it.value();
            // Unfinished messages are reported first, so the placeholder and Japanese checks only
            // look at finished translations, and each message gives at most one fault.
            if (!message.type.isEmpty() || message.translation.isEmpty())
                faults << QStringLiteral("not finished: ") + Describe(it.key());
            else if (Placeholders(message.translation) != Placeholders(it.key().second))
                faults << QStringLiteral("placeholders differ: ") + Describe(it.key());
            // The choice of language names Japanese in its own language.
            else if (HasJapanese(message.translation) && it.key().second != u"日本語")
                faults << QStringLiteral("Japanese left: ") + Describe(it.key());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The file holds exactly the texts lupdate finds in the sources now: none
    // is missing and none is left over.
    void matchesSources() {
        // lupdate writes into a temporary copy, so the checked-in file is never changed by the
        // test.
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("fresh.ts"));
        QVERIFY(QFile::copy(tsFile, fresh));
        QProcess lupdate;
        lupdate.setWorkingDirectory(sourceDir);
        lupdate.start(QStringLiteral(VITRELLE_LUPDATE_PATH),
                      QStringLiteral(VITRELLE_LUPDATE_OPTIONS).split(u' ', Qt::SkipEmptyParts) +
                          TranslatedFolders() + QStringList{QStringLiteral("-ts"), fresh});
        // The wait is capped at 120000 ms and returns false on timeout or if the process fails to
        // start.
        QVERIFY(lupdate.waitForFinished(120000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());

        const QMap<MessageKey, TsMessage> kept = ReadTsFile(tsFile);
        const QMap<MessageKey, TsMessage> found = ReadTsFile(fresh);
        QStringList faults;
        // Only context and source pairs are compared, so a change to a translation alone causes no
        // fault here.
        for (const MessageKey& key : found.keys()) {
            if (!kept.contains(key))
                faults << QStringLiteral("missing: ") + Describe(key);
        }
        for (const MessageKey& key : kept.keys()) {
            if (!found.contains(key))
                faults << QStringLiteral("no longer in the sources: ") + Describe(key);
        }
        // The failure message ends with the build target that regenerates the file.
        QVERIFY2(
            faults.isEmpty(),
            qPrintable(faults.join(u'\n') +
                       QStringLiteral("\n(cmake --build <dir> --target update_translations)")));
    }
};

VITRELLE_TEST(TestTranslations);
#include "tst_Translations.moc"
