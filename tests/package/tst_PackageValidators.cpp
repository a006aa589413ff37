#include "common/TestRegistry.h"
#include "package/PackageFiles.h"

#include <QStandardPaths>

using namespace package;

// Debian's and freedesktop.org's own checkers on the package, each where it
// is installed (scripts/install-deps installs them all).
class TestPackageValidators : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!DebFile().isEmpty() && QFileInfo(Root()).isDir(),
                 "package/Build made no package: run it, or the tests with -L package");
    }

    void validatorAccepts_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        // desktop-file-validate passes an entry it only warns about: what it
        // prints at all is a finding.
        QTest::addColumn<bool>("mustBeSilent");
        QTest::addColumn<QString>("debianPackage");

        QTest::newRow("desktop entry")
            << "desktop-file-validate"
            << QStringList{InRoot(QStringLiteral("usr/share/applications/vitrelle.desktop"))}
            << true << "desktop-file-utils";
        // --strict fails on hints too; pedantic ones (no release history) pass.
        QTest::newRow("metainfo")
            << "appstreamcli"
            << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                           QStringLiteral("--strict"), QStringLiteral("--explain"),
                           InRoot(QStringLiteral(
                               "usr/share/metainfo/org.pelmora.vitrelle.metainfo.xml"))}
            << false << "appstream";
        // The metainfo together with the desktop entry it launches.
        QTest::newRow("installed tree")
            << "appstreamcli"
            << QStringList{QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                           QStringLiteral("--strict"), QStringLiteral("--explain"), Root()}
            << false << "appstream";
        // Errors and warnings fail; hints are only shown.
        QTest::newRow("package") << "lintian"
                                 << QStringList{QStringLiteral("--fail-on"),
                                                QStringLiteral("error,warning"),
                                                QStringLiteral("--display-info"), DebFile()}
                                 << false << "lintian";
    }
    void validatorAccepts() {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        QFETCH(bool, mustBeSilent);
        QFETCH(QString, debianPackage);
        const QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty())
            QSKIP(qPrintable(tool + QStringLiteral(" is not installed (Debian package ") +
                             debianPackage + u')'));
        const Run run = RunProgram(program, args);
        const QString said = run.out + run.err;
        qInfo("%s", qPrintable(tool + QStringLiteral(": ") + said.trimmed()));
        QVERIFY2(run.status == 0, qPrintable(said));
        if (mustBeSilent)
            QVERIFY2(said.trimmed().isEmpty(), qPrintable(said));
    }
};

VITRELLE_TEST(TestPackageValidators);
#include "tst_PackageValidators.moc"
