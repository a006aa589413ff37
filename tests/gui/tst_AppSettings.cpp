/*
 * Tests how CAppSettings::Load fills its fields from a CSettingsStore over an INI file. Each test
 * writes the file's exact text, builds a store and settings on it, loads, and compares the fields
 * with defaults or stored values. Values that are out of range, not parsable or of the wrong
 * stored type all fall back to the defaults that the first test pins down. Checker patterns are
 * stored as two 8-digit hex colours followed by a name; the tests cover parsing, the formatted
 * form and that only the pattern named in the file changes. Loading must leave the file
 * byte-for-byte unchanged.
 */
#include "common/TestRegistry.h"
#include "gui/AppSettings.h"
#include "gui/SettingsStore.h"
#include "gui/ZoomLevels.h"
#include "model/NumberText.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Start-up reads the settings file with defaults for whatever is missing or
// damaged; these tests write the file as a user or another version might have
// left it and check what the program starts with.
class TestAppSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString WriteIni(const QString& body) {
        // The static counter gives each call a new file name in the shared directory, so no data
        // row ever reads a file written by an earlier row.
        static int serial = 0;
        const QString path = dir.filePath(QStringLiteral("settings%1.ini").arg(++serial));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The body is written as raw UTF-8 instead of through QSettings, so the tests control the
        // exact text, including damaged values; an empty body gives an empty file.
        file.write(body.toUtf8());
        return path;
    }

private Q_SLOTS:
    void defaultsWhenNothingIsStored() {
        CSettingsStore store(WriteIni(QString()));
        CAppSettings settings(store);
        settings.Load();
        QCOMPARE(settings.checkerPatternIndex, 1);
        QCOMPARE(settings.checkerPatterns, FactoryCheckerPatterns());
        QCOMPARE(settings.useLowRes, true);
        QCOMPARE(settings.lowResCacheMax, 4);
        QCOMPARE(settings.defaultZoomIndex, 3);
        QCOMPARE(settings.hitInteriorOnSel, true);
        // The ceiling is the stored megabyte count shifted by 20: the default 1 << 30 bytes stands
        // for 1024 MB.
        QCOMPARE(settings.pixelMemoryCeiling, qint64(1) << 30);
    }

    void pixelMemoryLimit_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("ceiling");
        QTest::newRow("2 GiB") << "PixelMemoryLimitInMB=2048" << (qint64(2) << 30);
        // 65536 MB is 2^16 × 2^20 = 2^36 bytes, which needs 64-bit arithmetic; a 32-bit product
        // would overflow.
        QTest::newRow("beyond 32-bit bytes") << "PixelMemoryLimitInMB=65536" << (qint64(64) << 30);
        // Zero, negative and non-numeric counts are all rejected, and the 1 << 30 default stays.
        QTest::newRow("zero gives the default") << "PixelMemoryLimitInMB=0" << (qint64(1) << 30);
        QTest::newRow("negative gives the default")
            << "PixelMemoryLimitInMB=-5" << (qint64(1) << 30);
        QTest::newRow("damaged") << "PixelMemoryLimitInMB=lots" << (qint64(1) << 30);
    }
    void pixelMemoryLimit() {
        QFETCH(QString, line);
        // Keys are written under the [Settings] section header; the raw QSettings test reaches the
        // same section through the "Settings/" prefix.
        CSettingsStore store(WriteIni(QStringLiteral("[Settings]\n") + line + u'\n'));
        CAppSettings settings(store);
        settings.Load();
        QTEST(settings.pixelMemoryCeiling, "ceiling");
    }

    void storedValues_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("patternIndex");
        QTest::addColumn<bool>("useLowRes");
        QTest::addColumn<int>("lowResCacheMax");
        QTest::addColumn<int>("zoomIndex");
        QTest::addColumn<bool>("hitInterior");

        QTest::newRow("pattern 0") << "CheckerPattern=0" << 0 << true << 4 << 3 << true;
        QTest::newRow("pattern 5") << "CheckerPattern=5" << 5 << true << 4 << 3 << true;
        // The accepted pattern indices are 0 to 5, one for each of the six patterns, so 6, 7 and
        // -3 keep the default 1.
        QTest::newRow("pattern 6 is out of range")
            << "CheckerPattern=6" << 1 << true << 4 << 3 << true;
        QTest::newRow("pattern 7") << "CheckerPattern=7" << 1 << true << 4 << 3 << true;
        QTest::newRow("pattern -3") << "CheckerPattern=-3" << 1 << true << 4 << 3 << true;
        QTest::newRow("pattern not a number")
            << "CheckerPattern=zwei" << 1 << true << 4 << 3 << true;
        QTest::newRow("pattern beyond int32")
            << "CheckerPattern=4294967296" << 1 << true << 4 << 3 << true;
        QTest::newRow("low res off") << "UseLowRes=0" << 1 << false << 4 << 3 << true;
        // Only a value that reads as a boolean is taken; "yes" leaves the default true.
        QTest::newRow("low res damaged") << "UseLowRes=yes" << 1 << true << 4 << 3 << true;
        QTest::newRow("cache max") << "LowResCacheMax=9" << 1 << true << 9 << 3 << true;
        // The zoom is stored as its label. "12.5%", "200%" and "800%" are labels 0, 4 and 10, and
        // any other text keeps the default 3.
        QTest::newRow("zoom 12.5%") << "DefaultZoom=12.5%" << 1 << true << 4 << 0 << true;
        QTest::newRow("zoom 200%") << "DefaultZoom=200%" << 1 << true << 4 << 4 << true;
        QTest::newRow("zoom 800%") << "DefaultZoom=800%" << 1 << true << 4 << 10 << true;
        QTest::newRow("zoom 150% is no label") << "DefaultZoom=150%" << 1 << true << 4 << 3 << true;
        QTest::newRow("zoom without percent") << "DefaultZoom=200" << 1 << true << 4 << 3 << true;
        // The quotes keep the leading blank in the value, and " 200%" then fails the exact label
        // match.
        QTest::newRow("zoom with a leading blank")
            << "DefaultZoom=\" 200%\"" << 1 << true << 4 << 3 << true;
        // QSettings reads an unquoted comma as a list separator, so this value comes back as a
        // list and not as one label.
        QTest::newRow("zoom as a list") << "DefaultZoom=200%, 50%" << 1 << true << 4 << 3 << true;
        QTest::newRow("hit interior off") << "HitInteriorOnSel=0" << 1 << true << 4 << 3 << false;
        QTest::newRow("hit interior damaged")
            << "HitInteriorOnSel=@ByteArray(0)" << 1 << true << 4 << 3 << true;
    }

    void storedValues() {
        QFETCH(QString, line);
        QFETCH(int, patternIndex);
        QFETCH(bool, useLowRes);
        QFETCH(int, lowResCacheMax);
        QFETCH(int, zoomIndex);
        QFETCH(bool, hitInterior);

        CSettingsStore store(WriteIni(QStringLiteral("[Settings]\n") + line + u'\n'));
        CAppSettings settings(store);
        settings.Load();
        QCOMPARE(settings.checkerPatternIndex, patternIndex);
        QCOMPARE(settings.useLowRes, useLowRes);
        QCOMPARE(settings.lowResCacheMax, lowResCacheMax);
        QCOMPARE(settings.defaultZoomIndex, zoomIndex);
        QCOMPARE(settings.hitInteriorOnSel, hitInterior);
    }

    void storedPatterns_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("color1");
        QTest::addColumn<uint>("color2");

        // 15 characters are no pattern: the factory pattern of that number stays.
        QTest::newRow("15 characters") << 3 << "00ff000000ff00x"
                                       << "暗" << 0x404040u << 0x363636u;
        // Each colour is the hex value of one 8-character field: "00ff0000" gives 0xff0000 and
        // "00000080" gives 0x80; with no characters after the 16, the name is empty.
        QTest::newRow("exactly 16: empty name") << 2 << "00ff000000000080"
                                                << "" << 0xff0000u << 0x80u;
        QTest::newRow("with a name") << 1 << "0000ff0000ff0000空"
                                     << "空" << 0xff00u << 0xff0000u;
        // A field is read only up to its first non-hex character: "00ffzz00" gives 0xff, while the
        // second field "00ab0000" still gives 0xab0000.
        QTest::newRow("hex ends early") << 6 << "00ffzz0000ab0000青い"
                                        << "青い" << 0xffu << 0xab0000u;
        QTest::newRow("uppercase digits") << 4 << "00ABCDEF00123456x"
                                          << "x" << 0xabcdefu << 0x123456u;
    }

    void storedPatterns() {
        QFETCH(int, number);
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QFETCH(uint, color1);
        QFETCH(uint, color2);

        const QString path = dir.filePath(QStringLiteral("patterns.ini"));
        // All rows use the same file name, so the previous row's file is removed to keep its key
        // from leaking in.
        QFile::remove(path);
        {
            // QSettings writes the file when it is destroyed, so the inner scope ensures the file
            // is on disk before CSettingsStore reads it.
            QSettings raw(path, QSettings::IniFormat);
            raw.setValue(QStringLiteral("Settings/CheckerPatternColor%1").arg(number), stored);
        }
        CSettingsStore store(path);
        CAppSettings settings(store);
        settings.Load();
        // The key numbers run from 1 to 6, while checkerPatterns is indexed from 0.
        const CCheckerPatternColors& pattern = settings.checkerPatterns.at(size_t(number - 1));
        QCOMPARE(pattern.name, name);
        QCOMPARE(pattern.color1, uint32_t(color1));
        QCOMPARE(pattern.color2, uint32_t(color2));
        for (int other = 1; other <= 6; ++other) {
            if (other != number)
                QCOMPARE(settings.checkerPatterns.at(size_t(other - 1)),
                         FactoryCheckerPatterns().at(size_t(other - 1)));
        }
    }

    void patternStoredForm() {
        const CCheckerPatternColors bright = FactoryCheckerPatterns().front();
        QCOMPARE(FormatCheckerPattern(bright), QStringLiteral("00f5f5f500ebebeb明"));
        // Formatting and then parsing the first factory pattern must give back an equal pattern.
        QCOMPARE(ParseCheckerPattern(FormatCheckerPattern(bright)), bright);
        // The first byte pair after the leading zeros is blue.
        QCOMPARE(CheckerColor(LeadingHex(u"00ff0000").value), QColor(0, 0, 255));
    }

    void unreadableTypesGiveDefaults() {
        // Each value has the wrong stored type: a byte array where the pattern and zoom need text,
        // and text where CustomColors is read as binary.
        const QString path = WriteIni(
            QStringLiteral("[Settings]\nCheckerPatternColor1=@ByteArray(00ff000000ff0000x)\n"
                           "DefaultZoom=@ByteArray(200%)\nCustomColors=text\n"));
        CSettingsStore store(path);
        CAppSettings settings(store);
        settings.Load();
        QCOMPARE(settings.checkerPatterns.front(), FactoryCheckerPatterns().front());
        QCOMPARE(settings.defaultZoomIndex, 3);
        // Reading the text value of CustomColors as binary gives an empty result rather than the
        // text.
        QVERIFY(store.ReadBinary(sectionSettings, QStringLiteral("CustomColors")).isEmpty());
    }

    void loadingWritesNothing() {
        // CheckerPattern=9 is out of range, yet Load must not write back a corrected value nor
        // drop the unknown key.
        const QString body =
            QStringLiteral("[Settings]\nCheckerPattern=9\nUnknownKey=kept as is\n");
        const QString path = WriteIni(body);
        {
            CSettingsStore store(path);
            CAppSettings settings(store);
            settings.Load();
            store.Sync();
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), body);
    }

    void zoomLabels() {
        // There are 11 zoom levels, and each label must map back to its own index.
        QCOMPARE(int(zoomLevels.size()), 11);
        for (int i = 0; i <= zoomIndexMax; ++i)
            QCOMPARE(ZoomIndexFromLabel(ZoomLabel(i)), i);
        // Indices outside the table are clamped: -5 gives the lowest factor, 0.125, and 99 gives
        // the highest, 8.0.
        QCOMPARE(ZoomFactor(-5), 0.125f);
        QCOMPARE(ZoomFactor(99), 8.0f);
    }
};

VITRELLE_TEST(TestAppSettings);
#include "tst_AppSettings.moc"
