#include "Fixtures.h"
#include "common/FixtureFiles.h"
#include "common/TestRegistry.h"

#include "imaging/SizeFloor.h"

#include <QTest>

#include <optional>

using Floor = std::optional<qint64>;
Q_DECLARE_METATYPE(Floor)
Q_DECLARE_METATYPE(std::optional<QSize>)

namespace {

// A JPEG header of the given frame type claiming width x height, with one
// component per sampling byte (horizontal factor in the high nibble).
QByteArray JpegHeader(quint8 frameType, int width, int height, const QByteArray& samplings) {
    QByteArray jpeg("\xFF\xD8\xFF\xE0\x00\x04JF", 8); // SOI and a short APP0
    const int length = 8 + 3 * int(samplings.size());
    jpeg += char(0xFF);
    jpeg += char(frameType);
    jpeg += char(length >> 8);
    jpeg += char(length);
    jpeg += char(8); // precision
    jpeg += char(height >> 8);
    jpeg += char(height);
    jpeg += char(width >> 8);
    jpeg += char(width);
    jpeg += char(samplings.size());
    for (qsizetype i = 0; i < samplings.size(); ++i) {
        jpeg += char(i + 1);
        jpeg += samplings[i];
        jpeg += char(0);
    }
    return jpeg;
}

// A chunk of the given type claiming length bytes, of which only the first
// present follow.
QByteArray Chunk(const char* type, quint32 length, int present) {
    QByteArray chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char(length >> shift);
    chunk += type;
    chunk += QByteArray(present, 'x');
    return chunk;
}

// The PNG with a chunk put in before its end chunk, which is its last 12 bytes.
QByteArray WithChunkBeforeEnd(QByteArray png, const QByteArray& chunk) {
    return png.insert(png.size() - 12, chunk);
}

// The PNG with a chunk put in right after its header chunk, where reading the
// header alone reads it too.
QByteArray WithChunkAfterHeader(QByteArray png, const QByteArray& chunk) {
    constexpr int headerEnd = 8 + 25; // signature, then IHDR with its 13 bytes
    return png.insert(headerEnd, chunk);
}

} // namespace

// The fewest bytes a complete picture file of its claimed size can have.
class TestSizeFloor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void floors_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Floor>("floor");
        // 2048 x 2048 blocks in each of three full components, 2 bits each.
        QTest::newRow("truncated baseline JPEG")
            << fixtures::FixtureBytes("hostile/truncated-16384.jpg") << Floor(1 << 20);
        QTest::newRow("turned truncated JPEG")
            << fixtures::FixtureBytes("hostile/truncated-16384-exif6.jpg") << Floor(1 << 20);
        // 4:2:0: the two colour components hold a quarter of the blocks each,
        // 1024 x 1024 of them; partial blocks count whole.
        QTest::newRow("subsampled baseline")
            << JpegHeader(0xC0, 16384, 16383, QByteArray("\x22\x11\x11", 3)) << Floor(1 << 18);
        QTest::newRow("extended sequential")
            << JpegHeader(0xC1, 800, 600, QByteArray("\x11", 1)) << Floor(100 * 75 * 2 / 8);
        QTest::newRow("progressive, one bit a block")
            << JpegHeader(0xC2, 16384, 16384, QByteArray("\x11", 1)) << Floor(1 << 19);
        QTest::newRow("arithmetic coding has no floor")
            << JpegHeader(0xC9, 16384, 16384, QByteArray("\x11", 1)) << Floor();
        QTest::newRow("lossless has no floor")
            << JpegHeader(0xC3, 16384, 16384, QByteArray("\x11", 1)) << Floor();
        QTest::newRow("height given later has no floor")
            << JpegHeader(0xC0, 16384, 0, QByteArray("\x11", 1)) << Floor();
        QTest::newRow("JPEG cut inside the frame")
            << JpegHeader(0xC0, 16384, 16384, QByteArray("\x11", 1)).left(14) << Floor();
        // Rows of 1 filter byte and 4 x 16384 bytes; deflate packs 1032 into one.
        QTest::newRow("RGBA PNG") << fixtures::PngFromRows(16384, 16384, 6, {})
                                  << Floor((16384 * 65537 + 1031) / 1032);
        QTest::newRow("RGB PNG") << fixtures::PngFromRows(100, 10, 2, {})
                                 << Floor((10 * 301 + 1031) / 1032);
        QByteArray oneBitGrey = fixtures::PngFromRows(16384, 16384, 0, {});
        oneBitGrey[24] = 1; // bit depth
        QTest::newRow("1-bit grey PNG") << oneBitGrey << Floor((16384 * 2049 + 1031) / 1032);
        QTest::newRow("PNG of an unknown colour type")
            << fixtures::PngFromRows(100, 10, 5, {}) << Floor();
        QTest::newRow("GIF") << fixtures::Gif(4, 4, {0, 0, 0, 0}, {0, 0}, 0) << Floor();
        QTest::newRow("not a picture") << QByteArray("hello") << Floor();
    }
    void floors() {
        QFETCH(QByteArray, bytes);
        QTEST(SmallestCompleteFile(bytes), "floor");
    }

    // The largest claim a PNG header can make: rows whose bytes together pass
    // 64 bits still give a floor, past any file.
    void floorOfTheLargestClaim() {
        QByteArray widest = fixtures::PngFromRows(100, 10, 6, {});
        widest.replace(16, 8, QByteArray(8, '\xFF')); // width and height 2^32 - 1
        widest[24] = char(0xFF);                      // a depth of 255
        const Floor floor = SmallestCompleteFile(widest);
        QVERIFY(floor);
        QVERIFY(*floor > qint64(1) << 60);
    }

    // A chunk the decoder would set aside whole must fit in the file; image
    // data is read as it comes.
    void pngChunksFit_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fit");
        const QByteArray png = fixtures::Encode(fixtures::Quadrants(), "png");
        QTest::newRow("whole") << png << true;
        QTest::newRow("text claiming 973 MB")
            << WithChunkBeforeEnd(png, Chunk("tEXt", 973u << 20, 4)) << false;
        QTest::newRow("text claiming 2^32 - 1")
            << WithChunkBeforeEnd(png, Chunk("zTXt", 0xFFFFFFFF, 4)) << false;
        QTest::newRow("text before the image data claiming 973 MB")
            << WithChunkAfterHeader(png, Chunk("tEXt", 973u << 20, 4)) << false;
        QTest::newRow("text that fits") << WithChunkBeforeEnd(png, Chunk("tEXt", 4, 8)) << true;
        QTest::newRow("cut in the image data") << png.left(png.indexOf("IDAT") + 10) << true;
        QTest::newRow("image data claiming more")
            << WithChunkBeforeEnd(png, Chunk("IDAT", 1u << 30, 4)).left(png.size() + 8) << true;
        QTest::newRow("anything after the end") << png + Chunk("tEXt", 1u << 30, 0) << true;
        QTest::newRow("not a PNG") << QByteArray("\xFF\xD8\xFF\xE0", 4) << true;
    }
    void pngChunksFit() {
        QFETCH(QByteArray, bytes);
        QTEST(PngChunksFit(bytes), "fit");
    }

    // The size is read from the header chunk alone, whatever follows it.
    void pngHeaderSize_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<QSize>>("size");
        const QByteArray png = fixtures::Encode(fixtures::Quadrants(), "png");
        const QSize quadrants = fixtures::Quadrants().size();
        QTest::newRow("whole") << png << std::optional(quadrants);
        QTest::newRow("header only") << png.left(24) << std::optional(quadrants);
        QTest::newRow("text claiming 2^32 - 1 after the header")
            << WithChunkAfterHeader(png, Chunk("tEXt", 0xFFFFFFFF, 4)) << std::optional(quadrants);
        QTest::newRow("cut in the header") << png.left(20) << std::optional(QSize());
        QByteArray wide = png;
        wide[16] = char(0x80); // width 2^31 and more, which PNG does not allow
        QTest::newRow("width past 2^31 - 1") << wide << std::optional(QSize());
        QTest::newRow("other chunk first")
            << QByteArray(png).replace(12, 4, "tEXt") << std::optional(QSize());
        QTest::newRow("not a PNG") << QByteArray("\xFF\xD8\xFF\xE0", 4) << std::optional<QSize>();
    }
    void pngHeaderSize() {
        QFETCH(QByteArray, bytes);
        QTEST(PngHeaderSize(bytes), "size");
    }
};

VITRELLE_TEST(TestSizeFloor);
#include "tst_SizeFloor.moc"
