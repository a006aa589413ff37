#include "Fixtures.h"
#include "common/FixtureFiles.h"
#include "common/TestRegistry.h"

#include "imaging/AvifReader.h"
#include "imaging/BitmapHolder.h"
#include "imaging/CacheMan.h"
#include "imaging/ImageCodec.h"
#include "imaging/MemoryCeiling.h"
#include "imaging/OwnFormats.h"

#include <QColorSpace>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString FormatFixture(const QString& name) {
    return fixtures::FixturePath(QStringLiteral("formats/") + name);
}

// The picture the format's reference decoder made of the file, in sRGB and
// 32-bit straight ARGB like every picture the program holds.
QImage ReferencePicture(const QString& name) {
    const QString stem = name.left(name.lastIndexOf(u'.'));
    QImage reference(FormatFixture(stem + QStringLiteral(".ref.png")));
    if (reference.colorSpace().isValid() && reference.colorSpace() != QColorSpace::SRgb)
        reference.convertToColorSpace(QColorSpace::SRgb);
    return reference.convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of a channel between the pictures; colours count only
// where the pixel is not fully transparent in both.
int LargestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max(largest, qAbs(qAlpha(p) - qAlpha(q)));
            if (qAlpha(p) == 0 && qAlpha(q) == 0)
                continue;
            largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                qAbs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

// Pictures of the formats of phones and the web decode to what their formats'
// reference decoders make of them: turned exactly once, with their alpha, and
// in sRGB; damaged ones are refused.
class TestPictureFormats : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    // Lossless files and files decoded through the same library match to the
    // level; the tolerance covers a different colour conversion (deeper
    // samples rounded elsewhere, an ICC conversion by another engine, a
    // lossy alpha under which colours matter little).
    void decodesAsTheReferenceDecoderDoes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tolerance");
        const auto row = [](const char* name, int tolerance) {
            QTest::newRow(name) << QString::fromLatin1(name) << tolerance;
        };
        row("webp-lossy.webp", 0);
        row("webp-lossless.webp", 0);
        row("webp-alpha.webp", 0);
        row("webp-animated.webp", 0); // the first frame
        row("tiff-pages.tif", 0);     // the first page
        row("avif-8bit.avif", 0);
        row("avif-10bit.avif", 2);
        row("avif-12bit.avif", 2);
        row("avif-alpha.avif", 0);
        row("avif-lossless.avif", 0);
        row("avif-turn-mirror.avif", 2); // libheif's own YUV conversion
        row("avif-mirror.avif", 2);
        row("avif-exif6.avif", 2); // turned by its property, its Exif ignored
        row("avif-icc.avif", 3);
        row("avif-animated.avif", 0);
        row("heic-8bit.heic", 0);
        row("heic-10bit.heic", 1);
        row("heic-alpha.heic", 0);
        row("heic-exif6.heic", 0); // no turn of its own: the Exif tag is not the format's
        row("heic-turned.heic", 0);
        row("heic-transposed.heic", 0);
        row("heic-icc.heic", 3);
        row("heic-burst.heic", 0); // the primary picture
        row("jxl-lossless.jxl", 0);
        row("jxl-lossy.jxl", 1);
        row("jxl-16bit.jxl", 1);
        row("jxl-alpha.jxl", 0);
        row("jxl-exif6.jxl", 0);
        row("jxl-exif5.jxl", 0);
        row("jxl-icc.jxl", 3);
        row("jxl-icc-lossy.jxl", 6); // rendered from its own colour space
        row("jxl-animated.jxl", 0);
    }
    void decodesAsTheReferenceDecoderDoes() {
        QFETCH(QString, name);
        QFETCH(int, tolerance);
        const BitmapPtr holder = DecodeImageFile(FormatFixture(name));
        QVERIFY(holder);
        const QImage expected = ReferencePicture(name);
        QVERIFY(!expected.isNull());
        QCOMPARE(holder->Bitmap().size(), expected.size());
        const int difference = LargestDifference(holder->Bitmap(), expected);
        QVERIFY2(difference <= tolerance, qPrintable(QStringLiteral("off by %1").arg(difference)));
        // The size read from the file alone is the size shown.
        QCOMPARE(ReadImageFileSize(FormatFixture(name)), expected.size());
    }

    // A file cut short or claiming a far larger picture than it holds does not
    // open, and nothing of it reaches the store.
    void refusesDamagedFiles_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"webp-cut.webp", "webp-lying.webp", "avif-cut.avif", "avif-lying.avif",
              "heic-cut.heic", "heic-lying.heic", "jxl-cut.jxl", "jxl-lying.jxl"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void refusesDamagedFiles() {
        QFETCH(QString, name);
        QVERIFY(DecodeImageData(fixtures::FixtureBytes(QStringLiteral("formats/") + name))
                    .image.isNull());
        CCacheMan cacheMan(CCacheMan::BudgetFromMegabytes(64));
        QString key;
        QVERIFY(!cacheMan.AddImageFile(FormatFixture(name), key));
        QVERIFY(key.isEmpty());
        QCOMPARE(
            QDir(cacheMan.GetStore().GetIdentity()->folder).entryList({"TMP*"}, QDir::Files).size(),
            0);
    }

    // A picture past the pixel memory ceiling is refused from its header,
    // however small the file. (HEIF pictures must also fit the square that
    // fills the ceiling, as the decoder bounds each side alone; the ceiling
    // that takes them all is that square.)
    void ceilingRefusesEveryFormat_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"webp-lossless.webp", "avif-8bit.avif", "heic-8bit.heic",
                                 "jxl-lossless.jxl", "tiff-pages.tif"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void ceilingRefusesEveryFormat() {
        QFETCH(QString, name);
        const QByteArray bytes = fixtures::FixtureBytes(QStringLiteral("formats/") + name);
        SetPixelMemoryCeiling(4 * 48 * 31);
        const bool refused = DecodeImageData(bytes).image.isNull();
        SetPixelMemoryCeiling(4 * 48 * 48);
        const bool decoded = !DecodeImageData(bytes).image.isNull();
        SetPixelMemoryCeiling(defaultPixelMemoryCeiling);
        QVERIFY(refused);
        QVERIFY(decoded);
    }

    // Stored as PNG, a picture of any format comes back from the store as the
    // same pixels, so projects keep their format.
    void storesPicturesAsPng_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"webp-alpha.webp", "avif-turn-mirror.avif", "heic-alpha.heic", "jxl-exif6.jxl"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void storesPicturesAsPng() {
        QFETCH(QString, name);
        CCacheMan cacheMan(CCacheMan::BudgetFromMegabytes(64));
        QString key;
        const BitmapPtr added = cacheMan.AddImageFile(FormatFixture(name), key);
        QVERIFY(added);
        cacheMan.FinishWrites();
        const auto path = cacheMan.GetStore().FindFile(key);
        QVERIFY(path);
        QVERIFY(fixtures::ReadFile(*path).startsWith("\x89PNG"));
        cacheMan.Release(key);
        const BitmapPtr again = cacheMan.GetImage(key);
        QVERIFY(again && again != added);
        QCOMPARE(again->Bitmap(), added->Bitmap());
    }

    void recognisesFormatsByContent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::newRow("avif") << "avif-8bit.avif" << int(OwnFormat::Avif);
        QTest::newRow("avif sequence") << "avif-animated.avif" << int(OwnFormat::Avif);
        QTest::newRow("heic") << "heic-8bit.heic" << int(OwnFormat::Heif);
        QTest::newRow("jxl code stream") << "jxl-lossless.jxl" << int(OwnFormat::Jxl);
        QTest::newRow("jxl container") << "jxl-exif6.jxl" << int(OwnFormat::Jxl);
        QTest::newRow("webp is Qt's") << "webp-lossy.webp" << int(OwnFormat::None);
        QTest::newRow("png is Qt's") << "webp-lossy.ref.png" << int(OwnFormat::None);
    }
    void recognisesFormatsByContent() {
        QFETCH(QString, name);
        QFETCH(int, format);
        const QByteArray bytes = fixtures::FixtureBytes(QStringLiteral("formats/") + name);
        QCOMPARE(int(RecogniseOwnFormat(bytes)), format);
        // Named with any extension, the content decides.
        const QString renamed = dir.filePath(QStringLiteral("picture.png"));
        QFile::remove(renamed);
        QVERIFY(QFile::copy(FormatFixture(name), renamed));
        QVERIFY(DecodeImageFile(renamed));
    }

    // The turn and mirror of an AVIF file become the orientation value that
    // does the same; the turned AVIF files above check the table against
    // libheif's reading of the same properties.
    void avifTurnAndMirrorBecomeOrientation_data() {
        QTest::addColumn<int>("turns");
        QTest::addColumn<int>("mirror"); // -1 none, 0 top-bottom, 1 left-right
        QTest::addColumn<int>("orientation");
        QTest::newRow("none") << 0 << -1 << 1;
        QTest::newRow("left-right") << 0 << 1 << 2;
        QTest::newRow("half turn") << 2 << -1 << 3;
        QTest::newRow("top-bottom") << 0 << 0 << 4;
        QTest::newRow("quarter anti-clockwise") << 1 << -1 << 8;
        QTest::newRow("three quarters anti-clockwise") << 3 << -1 << 6;
        QTest::newRow("quarter, then left-right") << 1 << 1 << 7;
        QTest::newRow("three quarters, then left-right") << 3 << 1 << 5;
        QTest::newRow("half turn, then top-bottom") << 2 << 0 << 2;
    }
    void avifTurnAndMirrorBecomeOrientation() {
        QFETCH(int, turns);
        QFETCH(int, mirror);
        QFETCH(int, orientation);
        const std::optional<int> mode = mirror < 0 ? std::nullopt : std::optional<int>(mirror);
        QCOMPARE(int(OrientationForTurnAndMirror(turns, mode)), orientation);
    }
};

VITRELLE_TEST(TestPictureFormats);
#include "tst_PictureFormats.moc"
