/*
 * Checks which language ovrela-cli uses for its messages. Each row writes the UiLanguage setting
 * into its own temporary config folder and sets LANG in the child's environment. It then provokes
 * the missing-file error of compare and looks for the expected sentence on standard error. Because
 * each row builds a fresh folder and environment, no row sees another row's settings.
 */
#include "CliRun.h"
#include "common/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace fixtures;

// ovrela-cli speaks the language the window program's settings choose, by the
// same rule: Japanese unless English, or the system's language, was chosen.
class TestCliLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messages_data() {
        QTest::addColumn<QString>("stored"); // the UiLanguage value; empty: none stored
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        const QString japanese = QStringLiteral("%1 が見つかりませんでした。");
        const QString english = QStringLiteral("%1 was not found.");
        QTest::newRow("nothing stored, English system") << QString() << "en_US.UTF-8" << japanese;
        QTest::newRow("Japanese chosen") << "0"
                                         << "en_US.UTF-8" << japanese;
        QTest::newRow("English chosen") << "1"
                                        << "ja_JP.UTF-8" << english;
        QTest::newRow("system, English") << "2"
                                         << "en_US.UTF-8" << english;
        QTest::newRow("system, Japanese") << "2"
                                          << "ja_JP.UTF-8" << japanese;
    }
    void messages() {
        QFETCH(QString, stored);
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        QTemporaryDir config;
        if (!stored.isEmpty()) {
            // The test relies on the tool reading this file under XDG_CONFIG_HOME, which is set
            // below to the row's folder.
            QVERIFY(QDir(config.path()).mkpath(QStringLiteral("Pelmora")));
            QFile settings(config.filePath(QStringLiteral("Pelmora/Vitrelle(x64).conf")));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write("[Settings]\nUiLanguage=" + stored.toLatin1() + "\n");
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        // These variables take precedence over LANG in the usual locale lookup. Removing them
        // leaves LANG alone to decide the system language.
        for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            environment.remove(QString::fromLatin1(variable));
        environment.insert(QStringLiteral("LANG"), lang);

        const QString missing = config.filePath(QStringLiteral("none.png"));
        // compare exits 2 on a missing file, and that error's message is the sentence checked in
        // each language.
        const Run run = Cli({QStringLiteral("compare"), missing, missing}, environment);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(expected.arg(missing)), qPrintable(run.err));
    }
};

VITRELLE_TEST(TestCliLanguage);
#include "tst_CliLanguage.moc"
