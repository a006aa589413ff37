#include "Fixtures.h"
#include "common/FixtureFiles.h"
#include "common/TestRegistry.h"

#include "imaging/BitmapHolder.h"
#include "imaging/ImageCodec.h"
#include "imaging/MemoryCeiling.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Colours survive JPEG within this distance per channel.
bool Near(QRgb a, QRgb b, int tolerance = 40) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

QByteArray FormatForExtension(const QString& extension) {
    if (extension == u"png" || extension == u"bmp")
        return extension.toLatin1();
    if (extension == u"jpg" || extension == u"jpeg" || extension == u"exif")
        return "jpeg";
    if (extension == u"tif" || extension == u"tiff")
        return "tiff";
    return {};
}

// A file of the formats read beyond the classic ones, made by their encoders.
QString FormatFixture(const QString& extension) {
    if (extension == u"webp")
        return QStringLiteral("webp-lossless.webp");
    if (extension == u"avif")
        return QStringLiteral("avif-lossless.avif");
    if (extension == u"heic" || extension == u"heif")
        return QStringLiteral("heic-8bit.heic");
    if (extension == u"jxl")
        return QStringLiteral("jxl-lossless.jxl");
    return {};
}

} // namespace

// Decoding files, turning them upright, and choosing encoders by path.
class TestImageCodec : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString Path(const QString& name) const { return dir.filePath(name); }

private Q_SLOTS:
    void recognisesExtensions_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isImage");
        QTest::newRow("png") << "/a/b.png" << true;
        QTest::newRow("capitals") << "C.JPG" << true;
        QTest::newRow("mixed tiff") << "d.TiFf" << true;
        QTest::newRow("exif") << "e.exif" << true;
        QTest::newRow("webp") << "f.webp" << true;
        QTest::newRow("capital avif") << "g.AVIF" << true;
        QTest::newRow("mixed heic") << "h.HeIc" << true;
        QTest::newRow("heif") << "/x/i.heif" << true;
        QTest::newRow("jxl") << "j.jxl" << true;
        QTest::newRow("jpeg xl spelled out") << "k.jpegxl" << false;
        QTest::newRow("no extension") << "TMP00001" << false;
        QTest::newRow("extension of folder") << "/g.png/h" << false;
        QTest::newRow("bare dot") << "i." << false;
    }
    void recognisesExtensions() {
        QFETCH(QString, path);
        QFETCH(bool, isImage);
        QCOMPARE(HasImageFileExtension(path), isImage);
    }

    // Every extension the program offers as a picture must decode.
    void decodesEveryListedExtension_data() {
        QTest::addColumn<QString>("extension");
        for (const QString& extension : imageFileExtensions)
            QTest::newRow(qPrintable(extension)) << extension;
    }
    void decodesEveryListedExtension() {
        QFETCH(QString, extension);
        const QImage image = fixtures::Quadrants();
        QByteArray bytes;
        const QString fixture = FormatFixture(extension);
        if (extension == u"gif") {
            bytes = fixtures::Gif(2, 2, {qRgb(255, 0, 0), qRgb(0, 255, 0), 0, 0}, {0, 1, 1, 0}, 3);
        } else if (!fixture.isEmpty()) {
            // The formats' own encoders made these; their top-left is (20, 20, 200).
            bytes = fixtures::FixtureBytes(QStringLiteral("formats/") + fixture);
        } else {
            const QByteArray format = FormatForExtension(extension);
            QVERIFY2(!format.isEmpty(), "an extension without a fixture format");
            bytes = fixtures::Encode(image, format.constData());
        }
        QVERIFY(!bytes.isEmpty());
        const QString path = Path("picture." + extension);
        QVERIFY(fixtures::WriteFile(path, bytes));
        const BitmapPtr holder = DecodeImageFile(path);
        QVERIFY(holder);
        QVERIFY(Near(holder->Bitmap().pixel(0, 0),
                     fixture.isEmpty() ? qRgb(255, 0, 0) : qRgb(20, 20, 200), 8));
    }

    void refusesWhatDoesNotDecode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("text") << QByteArray("not a picture at all");
        QTest::newRow("cut png") << fixtures::Encode(fixtures::Quadrants(), "png").left(20);
    }
    void refusesWhatDoesNotDecode() {
        QFETCH(QByteArray, bytes);
        QVERIFY(fixtures::WriteFile(Path("bad.png"), bytes));
        QVERIFY(!DecodeImageFile(Path("bad.png")));
        QVERIFY(!DecodeImageFile(Path("missing.png")));
    }

    // Only regular files are read, and at once: a FIFO would wait for a writer,
    // a device would never end. A link to a regular picture is read as it.
    void readsOnlyRegularFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("read");
        QTest::newRow("regular") << "regular" << true;
        QTest::newRow("link to a regular file") << "link" << true;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("link to /dev/zero") << "zero" << false;
        QTest::newRow("folder") << "folder" << false;
    }
    void readsOnlyRegularFiles() {
        QFETCH(QString, kind);
        QFETCH(bool, read);
        const QString regular = Path("regular.png");
        QVERIFY(fixtures::WriteFile(regular, fixtures::Encode(fixtures::Quadrants(), "png")));
        const QString path = Path(kind + ".png");
        if (kind == u"link")
            QVERIFY(QFile::link(regular, path));
        else if (kind == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == u"zero")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind == u"folder")
            QVERIFY(QDir().mkdir(path));
        QCOMPARE(ReadImageFileBytes(path).has_value(), read);
        QCOMPARE(ReadImageFileSize(path).isValid(), read);
        QCOMPARE(bool(DecodeImageFile(path)), read);
    }

    // Headers that claim billions of pixels are refused without allocating them.
    void refusesForgedGiantHeaders_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("png") << fixtures::PngFromRows(100000, 100000, 2, QByteArray(64, 'x'));
        QTest::newRow("gif") << fixtures::Gif(65535, 65535, {0, 0, 0, 0}, {0, 0}, 0);
        QTest::newRow("bmp") << BmpHeader(1000000, 1000000);
        QByteArray jpeg = fixtures::Encode(fixtures::Quadrants(16, 16), "jpeg");
        const qsizetype frame = jpeg.indexOf("\xFF\xC0");
        QVERIFY(frame > 0);
        jpeg[frame + 5] = char(0xFF); // height 65535 x width 65535
        jpeg[frame + 6] = char(0xFF);
        jpeg[frame + 7] = char(0xFF);
        jpeg[frame + 8] = char(0xFF);
        QTest::newRow("jpeg") << jpeg;
        QByteArray tiff = fixtures::Encode(fixtures::Quadrants(16, 16), "tiff");
        QTest::newRow("tiff") << ForgeTiffSize(tiff, 200000, 200000);
    }
    void refusesForgedGiantHeaders() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(DecodeImageData(bytes).image.isNull());
    }

    // A file far too short for the picture it claims is refused before the
    // decoder would fill in the missing gigabyte.
    void refusesFilesTooShortForTheirClaim_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("truncated JPEG") << "truncated-16384.jpg";
        QTest::newRow("truncated JPEG to be turned") << "truncated-16384-exif6.jpg";
    }
    void refusesFilesTooShortForTheirClaim() {
        QFETCH(QString, name);
        const QString path = fixtures::FixturePath("hostile/" + name);
        QVERIFY(DecodeImageData(fixtures::FixtureBytes("hostile/" + name)).image.isNull());
        QVERIFY(!DecodeImageFile(path));
    }

    // The largest picture the default ceiling takes, complete, still opens.
    void completePictureOfTheLargestSizeOpens() {
        const int side = 16384;
        QImage grey(side, side, QImage::Format_Grayscale8);
        grey.fill(128);
        QVERIFY(fixtures::WriteFile(Path("large.jpg"), fixtures::Encode(grey, "jpeg")));
        grey = QImage();
        const BitmapPtr holder = DecodeImageFile(Path("large.jpg"));
        QVERIFY(holder);
        QCOMPARE(holder->Bitmap().size(), QSize(side, side));
        QCOMPARE(holder->Bitmap().pixel(side - 1, side - 1), qRgb(128, 128, 128));
    }

    // The ceiling is a setting: lowered, it refuses what it took before.
    void ceilingSettingBoundsDecodes() {
        const QByteArray png =
            fixtures::PngFromRows(1000, 1000, 2, fixtures::ZlibZeros((1000 * 3 + 1) * 1000));
        SetPixelMemoryCeiling(4 * 1000 * 999);
        const bool refusedBelow = DecodeImageData(png).image.isNull();
        SetPixelMemoryCeiling(4 * 1000 * 1000);
        const bool decodedAt = !DecodeImageData(png).image.isNull();
        SetPixelMemoryCeiling(defaultPixelMemoryCeiling);
        QVERIFY(refusedBelow);
        QVERIFY(decodedAt);
    }

    // The platform's own limit (128 MiB) would refuse this 36-megapixel picture;
    // decoding a full 100 megapixels takes seconds, so sizeLimit covers those.
    void decodesBeyondPlatformLimit() {
        const int side = 6000;
        const QByteArray zlibRows = fixtures::ZlibZeros((qint64(side) * 3 + 1) * side);
        const DecodedImage decoded =
            DecodeImageData(fixtures::PngFromRows(side, side, 2, zlibRows));
        QCOMPARE(decoded.image.size(), QSize(side, side));
        QCOMPARE(decoded.image.pixel(side - 1, side - 1), qRgb(0, 0, 0));
    }

    void sizeLimit_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("decodable");
        QTest::newRow("100 megapixels") << QSize(10000, 10000) << true;
        QTest::newRow("photo 12000x9000") << QSize(12000, 9000) << true;
        QTest::newRow("one row") << QSize(65535, 1) << true;
        QTest::newRow("gigapixel") << QSize(40000, 30000) << false;
        QTest::newRow("largest square") << QSize(16384, 16384) << true;
        QTest::newRow("one row more") << QSize(16384, 16385) << false;
        QTest::newRow("empty") << QSize(0, 10) << false;
    }
    void sizeLimit() {
        QFETCH(QSize, size);
        QFETCH(bool, decodable);
        QCOMPARE(IsDecodableSize(size), decodable);
    }

    // Each orientation value turns the picture as a camera means it; corners
    // name where each quadrant of the stored picture ends up.
    void appliesOrientation_data() {
        QTest::addColumn<QByteArray>("exif");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<QStringList>("corners"); // TL, TR, BL, BR of the result
        using fixtures::ExifTiff;
        const QStringList upright{"TL", "TR", "BL", "BR"};
        QTest::newRow("1 upright") << ExifTiff(1) << false << upright;
        QTest::newRow("2 mirror") << ExifTiff(2) << false << QStringList{"TR", "TL", "BR", "BL"};
        QTest::newRow("3 half turn") << ExifTiff(3) << false << QStringList{"BR", "BL", "TR", "TL"};
        QTest::newRow("4 top-bottom")
            << ExifTiff(4) << false << QStringList{"BL", "BR", "TL", "TR"};
        QTest::newRow("5 transpose") << ExifTiff(5) << true << QStringList{"TL", "BL", "TR", "BR"};
        QTest::newRow("6 quarter") << ExifTiff(6) << true << QStringList{"BL", "TL", "BR", "TR"};
        QTest::newRow("7 transverse") << ExifTiff(7) << true << QStringList{"BR", "TR", "BL", "TL"};
        QTest::newRow("8 three quarters")
            << ExifTiff(8) << true << QStringList{"TR", "BR", "TL", "BL"};
        QTest::newRow("6 big-endian")
            << ExifTiff(6, 3, 1, true) << true << QStringList{"BL", "TL", "BR", "TR"};
        QTest::newRow("0 ignored") << ExifTiff(0) << false << upright;
        QTest::newRow("9 ignored") << ExifTiff(9) << false << upright;
        QTest::newRow("6 typed 32-bit ignored") << ExifTiff(6, 4) << false << upright;
    }
    void appliesOrientation() {
        QFETCH(QByteArray, exif);
        QFETCH(bool, turned);
        QFETCH(QStringList, corners);
        const QString path = Path("photo.jpg");
        QVERIFY(fixtures::WriteFile(path, fixtures::JpegWithExif(fixtures::Quadrants(), exif)));
        const BitmapPtr holder = DecodeImageFile(path);
        QVERIFY(holder);
        QCOMPARE(holder->Bitmap().size(), turned ? QSize(32, 64) : QSize(64, 32));
        const QImage& image = holder->Bitmap();
        const int w = image.width(), h = image.height();
        const QPoint centres[] = {
            {w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (int i = 0; i < 4; ++i) {
            const QRgb seen = image.pixel(centres[i]);
            QVERIFY2(Near(seen, fixtures::QuadrantColour(corners[i])),
                     qPrintable(QString("corner %1 is %2").arg(i).arg(seen, 8, 16)));
        }
    }

    // A TIFF records its orientation in its own first directory. The platform's
    // TIFF reader would also follow a tag typed 32-bit; that type is ignored.
    void appliesTiffOrientation_data() {
        QTest::addColumn<quint16>("type");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("topLeft");
        QTest::newRow("16-bit") << quint16(3) << QSize(32, 64) << "BL";
        QTest::newRow("typed 32-bit") << quint16(4) << QSize(64, 32) << "TL";
    }
    void appliesTiffOrientation() {
        QFETCH(quint16, type);
        QFETCH(QSize, size);
        QFETCH(QString, topLeft);
        QByteArray tiff;
        {
            QBuffer buffer(&tiff);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "tiff");
            writer.setTransformation(QImageIOHandler::TransformationRotate90); // tag value 6
            QVERIFY(writer.write(fixtures::Quadrants()));
        }
        const qsizetype entry = FindTiffEntry(tiff, 0x0112);
        QVERIFY(entry > 0);
        tiff[entry + 2] = char(type); // the value 6 reads the same as either type
        QVERIFY(fixtures::WriteFile(Path("photo.tif"), tiff));
        const BitmapPtr holder = DecodeImageFile(Path("photo.tif"));
        QVERIFY(holder);
        QCOMPARE(holder->Bitmap().size(), size);
        QCOMPARE(holder->Bitmap().pixel(8, 8), fixtures::QuadrantColour(topLeft));
    }

    void choosesTypeByPath_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("magic");
        const QByteArray jpeg("\xFF\xD8"), bmp("BM"), png("\x89PNG");
        QTest::newRow(".JPG") << "A.JPG" << QByteArray("jpeg") << jpeg;
        QTest::newRow(".jpeg") << "b.jpeg" << QByteArray("jpeg") << jpeg;
        QTest::newRow(".JpEg") << "c.JpEg" << QByteArray("jpeg") << jpeg;
        QTest::newRow(".Bmp") << "d.Bmp" << QByteArray("bmp") << bmp;
        QTest::newRow("store name") << "TMP00012" << QByteArray("png") << png;
        QTest::newRow(".png") << "e.png" << QByteArray("png") << png;
        QTest::newRow(".gif") << "f.gif" << QByteArray("png") << png;
        QTest::newRow(".jpg.txt") << "g.jpg.txt" << QByteArray("png") << png;
        QTest::newRow("jpg without dot") << "hjpg" << QByteArray("png") << png;
        QTest::newRow(".WEBP") << "i.WEBP" << QByteArray("webp") << QByteArray("RIFF");
        QTest::newRow(".avif is read, not written") << "j.avif" << QByteArray("png") << png;
    }
    void choosesTypeByPath() {
        QFETCH(QString, name);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, magic);
        QCOMPARE(ImageTypeForPath(name), type);
        QCOMPARE(ImageTypeForPath(Path(name)), type);
        CBitmapHolder holder;
        QVERIFY(holder.CopyFrom(fixtures::Quadrants()));
        QVERIFY(holder.SaveToFile(Path(name)));
        QVERIFY(fixtures::ReadFile(Path(name)).startsWith(magic));
    }

    void saveFailures() {
        CBitmapHolder empty;
        QVERIFY(!empty.SaveToFile(Path("empty.png")));
        QVERIFY(!QFile::exists(Path("empty.png")));
        CBitmapHolder holder;
        QVERIFY(holder.CopyFrom(fixtures::Quadrants()));
        QVERIFY(!holder.SaveToFile(Path("no/such/folder.png")));
    }

    void findsEncoders() {
        QVERIFY(FindEncoderByMimeType("image/png"));
        QVERIFY(FindEncoderByMimeType("image/jpeg"));
        QVERIFY(FindEncoderByMimeType("image/bmp"));
        QVERIFY(FindEncoderByMimeType("image/webp"));
        QCOMPARE(FindEncoderByMimeType("image/x-nothing"), std::optional<QByteArray>());
    }

private:
    // A 32-bit BMP file header without pixels.
    static QByteArray BmpHeader(quint32 width, quint32 height) {
        QByteArray bmp("BM");
        const auto put = [&](quint32 v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                bmp.append(char((v >> (8 * i)) & 0xFF));
        };
        put(54, 4); // file size, as far as it goes
        put(0, 4);
        put(54, 4); // pixels start after the headers
        put(40, 4);
        put(width, 4);
        put(height, 4);
        put(1, 2);
        put(32, 2);
        for (int i = 0; i < 6; ++i)
            put(0, 4);
        return bmp;
    }

    // The offset of the entry with the tag in a little-endian TIFF's first
    // directory, or -1.
    static qsizetype FindTiffEntry(const QByteArray& tiff, quint32 tag) {
        if (!tiff.startsWith("II"))
            return -1;
        const quint32 directory = ReadLittle(tiff, 4, 4);
        const quint32 count = ReadLittle(tiff, directory, 2);
        for (quint32 i = 0; i < count; ++i) {
            const qsizetype entry = directory + 2 + 12 * i;
            if (ReadLittle(tiff, entry, 2) == tag)
                return entry;
        }
        return -1;
    }

    static quint32 ReadLittle(const QByteArray& bytes, qsizetype at, int size) {
        quint32 v = 0;
        for (int i = size - 1; i >= 0; --i)
            v = (v << 8) | quint8(bytes[at + i]);
        return v;
    }

    // Rewrites the width and height entries of a little-endian TIFF's first
    // directory.
    static QByteArray ForgeTiffSize(QByteArray tiff, quint32 width, quint32 height) {
        for (const quint32 tag : {256u, 257u}) {
            const qsizetype entry = FindTiffEntry(tiff, tag);
            if (entry < 0)
                return {};
            const quint32 value = tag == 256 ? width : height;
            tiff[entry + 2] = 4; // LONG
            for (int b = 0; b < 4; ++b)
                tiff[entry + 8 + b] = char((value >> (8 * b)) & 0xFF);
        }
        return tiff;
    }
};

VITRELLE_TEST(TestImageCodec);
#include "tst_ImageCodec.moc"
