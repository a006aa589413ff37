/*
 * Checks ReadExifOrientation, which takes the raw bytes of a JPEG or bare TIFF file and returns
 * the orientation tag's value, or an empty optional when there is none. One data-driven pair
 * builds files with the fixture helpers and states the exact result for each. The other pair
 * damages valid files at known byte offsets and requires an empty result every time.
 */
#include "Fixtures.h"
#include "common/TestRegistry.h"

#include "imaging/ExifOrientation.h"

#include <QTest>

using OptionalTag = std::optional<quint16>;
// Registering the optional with the meta-type system lets QTest keep it in a data column and
// compare it, with an empty optional standing for no tag.
Q_DECLARE_METATYPE(OptionalTag)

// Reading the orientation tag from the bytes of JPEG and TIFF files.
class TestExifOrientation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTag_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<OptionalTag>("expected");
        const QImage image = fixtures::Quadrants();
        using fixtures::ExifTiff;
        using fixtures::JpegWithExif;
        QTest::newRow("jpeg 6") << JpegWithExif(image, ExifTiff(6)) << OptionalTag(6);
        QTest::newRow("jpeg big-endian 8")
            << JpegWithExif(image, ExifTiff(8, 3, 1, true)) << OptionalTag(8);
        // The reader returns the stored number unchecked, so 9 comes back even though no
        // orientation uses it.
        QTest::newRow("jpeg value out of range")
            << JpegWithExif(image, ExifTiff(9)) << OptionalTag(9);
        QTest::newRow("first of three values")
            << JpegWithExif(image, ExifTiff(3, 3, 3)) << OptionalTag(3);
        // Only unsigned 16-bit entries count; the same value stored with another type, or with a
        // count of zero, gives no tag.
        QTest::newRow("typed 32-bit") << JpegWithExif(image, ExifTiff(6, 4)) << OptionalTag();
        QTest::newRow("typed signed 16-bit")
            << JpegWithExif(image, ExifTiff(6, 8)) << OptionalTag();
        QTest::newRow("no values") << JpegWithExif(image, ExifTiff(6, 3, 0)) << OptionalTag();
        QTest::newRow("jpeg without exif") << fixtures::Encode(image, "jpeg") << OptionalTag();
        QTest::newRow("tiff file") << ExifTiff(5) << OptionalTag(5);
        QTest::newRow("png") << fixtures::Encode(image, "png") << OptionalTag();
        QTest::newRow("empty") << QByteArray() << OptionalTag();
    }
    void readsTag() {
        QFETCH(QByteArray, bytes);
        QFETCH(OptionalTag, expected);
        QCOMPARE(ReadExifOrientation(bytes), expected);
    }

    // Damaged files must give no tag, and never a read outside the bytes.
    void refusesDamagedBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good =
            fixtures::JpegWithExif(fixtures::Quadrants(), fixtures::ExifTiff(6));
        const QByteArray tiff = fixtures::ExifTiff(6);
        QTest::newRow("jpeg cut inside exif") << good.left(30);
        QTest::newRow("jpeg marker only") << QByteArray("\xFF\xD8\xFF", 3);
        QByteArray longSegment = good;
        longSegment[4] = char(0xFF); // the segment claims more bytes than there are
        QTest::newRow("segment longer than file") << longSegment.left(60);
        QByteArray shortLength = good;
        // A JPEG segment length counts its own two bytes, so a length of 1 is impossible.
        shortLength[4] = 0;
        shortLength[5] = 1;
        QTest::newRow("segment length below two") << shortLength;
        QTest::newRow("tiff cut in directory") << tiff.left(14);
        QTest::newRow("tiff cut in value") << fixtures::ExifTiff(6, 3, 3).left(27);
        QByteArray farDirectory = tiff;
        // Setting both the first and the last byte of the four-byte directory offset makes its
        // high byte 0xF0 or 0x7F, so it lands far past the end in either byte order.
        farDirectory[4] = char(0xF0);
        farDirectory[7] = char(0x7F);
        QTest::newRow("directory offset past end") << farDirectory;
        QByteArray manyEntries = tiff;
        // A count of 0xFFFF asks for 65535 twelve-byte entries that the file cannot hold, and
        // renaming the first entry's tag stops a reader from finishing early on it.
        manyEntries[8] = char(0xFF);
        manyEntries[9] = char(0xFF);
        manyEntries[11] = 0; // first entry no longer the orientation tag
        QTest::newRow("entry count past end") << manyEntries;
        QByteArray farValues = fixtures::ExifTiff(6, 3, 3);
        farValues[21] = char(0x7F);
        QTest::newRow("value offset past end") << farValues;
        QTest::newRow("header only") << QByteArray("II*\0", 4);
    }
    void refusesDamagedBytes() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(ReadExifOrientation(bytes), OptionalTag());
    }
};

VITRELLE_TEST(TestExifOrientation);
#include "tst_ExifOrientation.moc"
