/*
 * Tests the export-folder helpers: which file names count as exports, and when CleanExportFolder
 * removes them. The cleaning test fills the folder with two export-named files and one other file.
 * It cleans them against a clipboard in several states, then checks the folder itself is removed
 * once nothing foreign is left.
 */
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"
#include "exchange/ClipboardFormats.h"
#include "exchange/ExportFolder.h"

#include <QDir>
#include <QMimeData>
#include <QTest>
#include <QUrl>

using namespace fixtures;

class TestExportFolder : public QObject {
    Q_OBJECT

    static void Touch(const QString& path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private Q_SLOTS:
    void qualifyingNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("qualifies");
        // The rows show what is checked: the first four characters, thirteen digits from the
        // eighth on, a dot and a p. The fifth to seventh characters and anything after the p are
        // not looked at, and the comparison is case-sensitive.
        QTest::newRow("as written") << "ovrela_1216142233123.png" << true;
        QTest::newRow("5 to 7 unchecked") << "ovreXYZ1216142233123.png" << true;
        QTest::newRow("only .p needed") << "ovrela_1216142233123.pdf" << true;
        QTest::newRow("other prefix") << "ovr_la_1216142233123.png" << false;
        QTest::newRow("a letter among the digits") << "ovrela_12161422331x3.png" << false;
        QTest::newRow("12 digits") << "ovrela_121614223312.png" << false;
        QTest::newRow("no dot") << "ovrela_1216142233123_png" << false;
        QTest::newRow("cut short") << "ovrela_1216142233123." << false;
        QTest::newRow("capitals") << "OVRELA_1216142233123.png" << false;
    }

    void qualifyingNames() {
        QFETCH(QString, name);
        QFETCH(bool, qualifies);
        QCOMPARE(IsExportFileName(name), qualifies);
    }

    void cleaning_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("removed");
        QTest::newRow("empty clipboard") << "none" << true;
        QTest::newRow("no clipboard") << "null" << true;
        QTest::newRow("our layers offered") << "layers" << false;
        QTest::newRow("our file offered") << "ours" << false;
        QTest::newRow("another file offered") << "other" << true;
    }

    void cleaning() {
        QFETCH(QString, clipboard);
        QFETCH(bool, removed);
        ScopedTmpDir tmp;
        const std::optional<QString> folder = ExportFolder();
        QVERIFY(folder);
        QVERIFY(QDir().mkpath(*folder));
        const QString offered = *folder + QStringLiteral("/ovrela_1216142233123.png");
        const QString foreign = *folder + QStringLiteral("/notes.txt");
        Touch(offered);
        // A second export file that no clipboard names; whether it survives is not checked.
        Touch(*folder + QStringLiteral("/ovrela_0101000000000.png"));
        Touch(foreign);

        QMimeData data;
        if (clipboard == u"layers")
            data.setData(layerClipboardFormat, "x");
        else if (clipboard == u"ours")
            data.setUrls({QUrl::fromLocalFile(offered)});
        else if (clipboard == u"other")
            data.setUrls(
                {QUrl::fromLocalFile(tmp.filePath(QStringLiteral("ovrela_1216142233123.png")))});
        CleanExportFolder(clipboard == u"null" ? nullptr : &data);

        QCOMPARE(QFile::exists(offered), !removed);
        QVERIFY(QFile::exists(foreign)); // never ours to remove
        QVERIFY(QDir(*folder).exists()); // kept while anything else is in it

        // With the foreign file gone, a clean with no clipboard removes the remaining exports and
        // then the empty folder.
        QFile::remove(foreign);
        CleanExportFolder(nullptr);
        QVERIFY(!QDir(*folder).exists());
    }
};

VITRELLE_TEST(TestExportFolder);
#include "tst_ExportFolder.moc"
