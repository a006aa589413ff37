/*
 * Tests EncodeFastPng and DecodeFastPng against the general decoder DecodeImageData. Local helpers
 * build the inputs: seeded noise images, hand-filtered rows compressed with libdeflate, and whole
 * PNGs assembled from chunk lists through the fixtures. Encoded images must decode back to
 * identical ARGB32 pixels. The fast decoder must match the general one exactly on the files it
 * supports, and it must return a null image for every other kind so they go to the general path.
 */
#include "Fixtures.h"
#include "common/TestRegistry.h"

#include "imaging/FastPng.h"
#include "imaging/ImageCodec.h"

#include <QRandomGenerator>
#include <QTest>

#include <libdeflate.h>

namespace {

QImage Noise(int width, int height, bool opaque) {
    QImage image(width, height, QImage::Format_ARGB32);
    // Seeding from the size gives the same pixels on every run, so a failing row can be
    // reproduced.
    QRandomGenerator random(width * 131 + height);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = random.generate() | (opaque ? 0xFF000000u : 0u);
    }
    return image;
}

QByteArray Zlib(const QByteArray& data) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    // The buffer is sized to libdeflate's worst-case bound, then cut down to the byte count that
    // the compression call returns.
    QByteArray out(qsizetype(libdeflate_zlib_compress_bound(compressor, size_t(data.size()))),
                   Qt::Uninitialized);
    out.truncate(qsizetype(libdeflate_zlib_compress(
        compressor, data.constData(), size_t(data.size()), out.data(), size_t(out.size()))));
    libdeflate_free_compressor(compressor);
    return out;
}

// Rows of random bytes; row y takes filter type y mod 5, or the given one.
QByteArray FilteredRows(int width, int height, int channels, int filter = -1) {
    QRandomGenerator random(quint32(width * 7 + height * 3 + channels));
    QByteArray rows;
    for (int y = 0; y < height; ++y) {
        // Each PNG row begins with its filter type byte, and 0 to 4 are the defined types. Cycling
        // y mod 5 uses each of them at least once over 7 rows, while passing 5 gives an invalid
        // type.
        rows.append(char(filter < 0 ? y % 5 : filter));
        for (int i = 0; i < width * channels; ++i)
            rows.append(char(random.bounded(256)));
    }
    return rows;
}

// A 9 x 7 picture with every filter type, as the given chunks around it.
QByteArray Crafted(int colourType, const QList<fixtures::PngChunk>& before,
                   const QList<fixtures::PngChunk>& after = {}) {
    // PNG colour type 6 is 8-bit RGBA with four bytes per pixel; type 2 is RGB with three.
    const int channels = colourType == 6 ? 4 : 3;
    QList<fixtures::PngChunk> chunks{{"IHDR", fixtures::PngHeader(9, 7, colourType)}};
    // The extra chunks go either before or after the single IDAT, so they never split the pixel
    // stream.
    chunks << before << fixtures::PngChunk{"IDAT", Zlib(FilteredRows(9, 7, channels))} << after
           << fixtures::PngChunk{"IEND", {}};
    return fixtures::PngFromChunks(chunks);
}

// Unlike Crafted, this takes rows that are already compressed and lets the header be replaced, so
// a test can pair a valid stream with a mismatched IHDR.
QByteArray CraftedRows(const QByteArray& rows, const QByteArray& header = {}) {
    return fixtures::PngFromChunks(
        {{"IHDR", header.isEmpty() ? fixtures::PngHeader(9, 7, 2) : header},
         {"IDAT", rows},
         {"IEND", {}}});
}

QByteArray SplitStream(const QList<fixtures::PngChunk>& between) {
    const QByteArray stream = Zlib(FilteredRows(9, 7, 3));
    // The stream is cut at bytes 5 and 25 into three IDAT chunks. Any chunks passed in sit after
    // the first one, so a non-empty list breaks the run of consecutive IDATs.
    QList<fixtures::PngChunk> chunks{{"IHDR", fixtures::PngHeader(9, 7, 2)},
                                     {"IDAT", stream.first(5)}};
    chunks << between << fixtures::PngChunk{"IDAT", stream.sliced(5, 20)}
           << fixtures::PngChunk{"IDAT", stream.sliced(25)} << fixtures::PngChunk{"IEND", {}};
    return fixtures::PngFromChunks(chunks);
}

} // namespace

// The store's PNG encoder must give back exactly the pixels it was given, and
// its decoder must give exactly what the general decoder gives, or nothing.
class TestFastPng : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrips_data() {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("colourType");
        QTest::newRow("opaque noise") << Noise(37, 23, true) << 2;
        QTest::newRow("transparent noise") << Noise(37, 23, false) << 6;
        QTest::newRow("one pixel") << Noise(1, 1, true) << 2;
        QTest::newRow("one row") << Noise(300, 1, false) << 6;
        QTest::newRow("one column") << Noise(1, 300, true) << 2;
        QTest::newRow("large") << Noise(700, 500, false) << 6;
        QTest::newRow("quadrants") << fixtures::Quadrants() << 2;
        QImage fromRgb = fixtures::Quadrants().convertToFormat(QImage::Format_RGB888);
        QTest::newRow("24-bit source") << fromRgb << 2;
        QImage clear(4, 4, QImage::Format_ARGB32);
        clear.fill(0);
        QTest::newRow("all transparent") << clear << 6;
    }
    void roundTrips() {
        QFETCH(QImage, image);
        QFETCH(int, colourType);
        const QByteArray png = EncodeFastPng(image);
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        // After the 8-byte signature and the 8-byte IHDR length and type come width (4), height
        // (4) and bit depth (1), so byte 25 is the colour type. The rows expect 2 when every pixel
        // is opaque and 6 otherwise.
        QCOMPARE(int(png[8 + 8 + 9]), colourType); // IHDR colour type byte
        const DecodedImage decoded = DecodeImageData(png);
        QVERIFY(!decoded.image.isNull());
        QCOMPARE(decoded.image.convertToFormat(QImage::Format_ARGB32),
                 image.convertToFormat(QImage::Format_ARGB32));
    }

    void emptyImageGivesNothing() { QVERIFY(EncodeFastPng(QImage()).isEmpty()); }

    void decodesAsTheGeneralDecoder_data() {
        QTest::addColumn<QByteArray>("png");
        QTest::newRow("fast writer, opaque") << EncodeFastPng(Noise(37, 23, true));
        QTest::newRow("fast writer, transparent") << EncodeFastPng(Noise(37, 23, false));
        QTest::newRow("fast writer, one pixel") << EncodeFastPng(Noise(1, 1, true));
        QTest::newRow("fast writer, one column") << EncodeFastPng(Noise(1, 300, false));
        // Qt's writer picks filters row by row, cuts the stream into many
        // chunks and adds the pixel size.
        QTest::newRow("Qt writer, opaque") << fixtures::Encode(Noise(300, 200, true), "png");
        QTest::newRow("Qt writer, transparent") << fixtures::Encode(Noise(300, 200, false), "png");
        QTest::newRow("every filter, RGB") << Crafted(2, {});
        QTest::newRow("every filter, RGBA") << Crafted(6, {});
        const QByteArray time("\x07\xe8\x05\x11\x0c\x1e\x00", 7); // 2024-05-17 12:30:00
        QTest::newRow("text and time") << Crafted(2, {{"tEXt", "Title\0x"}}, {{"tIME", time}});
        QTest::newRow("stream in three chunks") << SplitStream({});
    }
    void decodesAsTheGeneralDecoder() {
        QFETCH(QByteArray, png);
        const QImage general = DecodeImageData(png).image;
        QVERIFY(!general.isNull());
        const QImage fast = DecodeFastPng(png);
        // The fast path must produce ARGB32 itself, not merely pixels that compare equal after
        // conversion.
        QCOMPARE(fast.format(), QImage::Format_ARGB32);
        QCOMPARE(fast, general.convertToFormat(QImage::Format_ARGB32));
    }

    void leavesOthersToTheGeneralDecoder_data() {
        QTest::addColumn<QByteArray>("png");
        const QImage quadrants = fixtures::Quadrants();
        QTest::newRow("palette") << fixtures::Encode(
            quadrants.convertToFormat(QImage::Format_Indexed8), "png");
        QTest::newRow("grey") << fixtures::Encode(
            quadrants.convertToFormat(QImage::Format_Grayscale8), "png");
        QTest::newRow("16 bits") << fixtures::Encode(
            quadrants.convertToFormat(QImage::Format_RGBA64), "png");
        // Apart from the one feature each row names, these are valid 9 x 7 RGB files, so a null
        // result shows that the fast decoder refused that feature rather than the data.
        const QByteArray rows = Zlib(FilteredRows(9, 7, 3));
        QTest::newRow("interlaced") << CraftedRows(rows, fixtures::PngHeader(9, 7, 2, 8, 1));
        QTest::newRow("zero width") << CraftedRows(rows, fixtures::PngHeader(0, 7, 2));
        QTest::newRow("huge") << CraftedRows(rows, fixtures::PngHeader(100000, 100000, 2));
        QTest::newRow("gamma") << Crafted(2, {{"gAMA", QByteArray("\0\0\xb1\x8f", 4)}});
        QTest::newRow("transparent colour") << Crafted(2, {{"tRNS", QByteArray(6, '\0')}});
        QTest::newRow("stream interrupted") << SplitStream({{"tEXt", "Title\0x"}});
        QTest::newRow("unknown filter") << CraftedRows(Zlib(FilteredRows(9, 7, 3, 5)));
        // Six rows of data under a header of seven make the stream end early.
        QTest::newRow("stream too short") << CraftedRows(Zlib(FilteredRows(9, 6, 3)));
        QTest::newRow("data after the stream") << CraftedRows(rows + "xyz");
        QByteArray damaged = CraftedRows(rows);
        // A PNG chunk's CRC covers both its type and its data, so flipping one bit there leaves
        // the stored checksum wrong.
        damaged[40] = char(damaged[40] ^ 1);
        QTest::newRow("damaged checksum") << damaged;
        // An empty IEND chunk takes 12 bytes (length, type and CRC). Chopping 20 bytes therefore
        // also cuts into the IDAT, while chopping 12 drops exactly the end chunk.
        QTest::newRow("cut short") << CraftedRows(rows).chopped(20);
        QTest::newRow("no end") << CraftedRows(rows).chopped(12);
        QTest::newRow("JPEG") << fixtures::Encode(quadrants, "jpeg");
        QTest::newRow("nothing") << QByteArray();
    }
    void leavesOthersToTheGeneralDecoder() {
        QFETCH(QByteArray, png);
        QVERIFY(DecodeFastPng(png).isNull());
    }
};

VITRELLE_TEST(TestFastPng);
#include "tst_FastPng.moc"
