/*
 * Checks the clipboard bitmap decoder and the file-group descriptor parser against bytes built by
 * hand. Dib assembles an info header, colour table and bits, and Entries, Masks and Descriptor
 * build the parts each test needs. Table-driven slots check where the bits start, which bitmaps
 * decode to which pixels and which are refused. A loop damages a valid bitmap at random, and the
 * descriptor test reads names back, including a truncated one and miscounted blocks.
 */
#include "common/TestRegistry.h"
#include "exchange/Dib.h"
#include "exchange/FileGroupDescriptor.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

namespace {

// A device-independent bitmap: a 40-byte info header, the colour table and the
// bits as given.
QByteArray Dib(int width, int height, int bitCount, int compression, int usedColors,
               const QByteArray& table, const QByteArray& bits, int headerSize = 40) {
    // The fields are written into a full 40-byte header first. Resizing afterwards cuts them off
    // for a shorter header, as in the 12-byte core case, or pads with zeros for a longer one. The
    // size field at offset 0 is written last so it always states headerSize.
    QByteArray header(40, '\0');
    qToLittleEndian<int32_t>(width, header.data() + 4);
    qToLittleEndian<int32_t>(height, header.data() + 8);
    qToLittleEndian<uint16_t>(1, header.data() + 12);
    qToLittleEndian<uint16_t>(uint16_t(bitCount), header.data() + 14);
    qToLittleEndian<uint32_t>(uint32_t(compression), header.data() + 16);
    qToLittleEndian<uint32_t>(uint32_t(usedColors), header.data() + 32);
    header.resize(headerSize, '\0');
    qToLittleEndian<uint32_t>(uint32_t(headerSize), header.data());
    return header + table + bits;
}

// Colour table entries in the bitmap order blue, green, red and a zero byte, so the alpha of each
// QRgb given is dropped.
QByteArray Entries(std::initializer_list<QRgb> colours) {
    QByteArray table;
    for (QRgb c : colours) {
        table += char(qBlue(c));
        table += char(qGreen(c));
        table += char(qRed(c));
        table += char(0);
    }
    return table;
}

// The three 32-bit red, green and blue masks that take the table's place when the compression is
// bit fields (3).
QByteArray Masks(uint32_t r, uint32_t g, uint32_t b) {
    QByteArray masks(12, '\0');
    qToLittleEndian(r, masks.data());
    qToLittleEndian(g, masks.data() + 4);
    qToLittleEndian(b, masks.data() + 8);
    return masks;
}

// A fixed field of 260 UTF-16 units: longer names are cut at 260 and shorter ones are zero-padded.
QByteArray Utf16Name(const QString& name) {
    QByteArray units(260 * 2, '\0');
    for (qsizetype i = 0; i < name.size() && i < 260; ++i)
        qToLittleEndian<uint16_t>(name[i].unicode(), units.data() + 2 * i);
    return units;
}

// A 32-bit count followed by one entry per name: 72 bytes of non-zero filler, then the name field.
QByteArray Descriptor(const QStringList& names) {
    QByteArray block(4, '\0');
    qToLittleEndian<uint32_t>(uint32_t(names.size()), block.data());
    for (const QString& name : names)
        block += QByteArray(72, '\x11') + Utf16Name(name);
    return block;
}

} // namespace

class TestDib : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Where the bits start: after the header and a table whose entry count
    // follows from the depth, the compression and the used-colour count.
    void bitsOffset_data() {
        QTest::addColumn<int>("bitCount");
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("usedColors");
        QTest::addColumn<int>("entries");
        // At 1 bit the table always has two entries, whatever the used count says; at 4 and 8 bits
        // a non-zero count replaces the full table.
        QTest::newRow("1 bit ignores the count") << 1 << 0 << 7 << 2;
        QTest::newRow("4 bits, no count") << 4 << 0 << 0 << 16;
        QTest::newRow("4 bits, 5 used") << 4 << 0 << 5 << 5;
        QTest::newRow("8 bits, no count") << 8 << 0 << 0 << 256;
        QTest::newRow("8 bits, 3 used") << 8 << 0 << 3 << 3;
        QTest::newRow("16 bits, bit fields") << 16 << 3 << 0 << 3;
        // Bit fields add three mask entries to the used count: 3 + 2 = 5 entries, so the bits
        // start at 40 + 4 × 5 = 60.
        QTest::newRow("32 bits, bit fields and 2 used") << 32 << 3 << 2 << 5;
        QTest::newRow("32 bits, plain, 1 used") << 32 << 0 << 1 << 1;
        // Another compression, like an unusual depth below, expects no table at all.
        QTest::newRow("32 bits, other compression") << 32 << 2 << 9 << 0;
        QTest::newRow("24 bits, 4 used") << 24 << 0 << 4 << 4;
        QTest::newRow("unusual depth") << 7 << 0 << 9 << 0;
    }

    void bitsOffset() {
        QFETCH(int, bitCount);
        QFETCH(int, compression);
        QFETCH(int, usedColors);
        QFETCH(int, entries);
        // A 300-entry table with no bits keeps every expected offset inside the data. value_or(-1)
        // makes a refused header fail the comparison.
        const QByteArray dib =
            Dib(1, 1, bitCount, compression, usedColors, QByteArray(4 * 300, '\0'), {});
        QCOMPARE(DibBitsOffset(dib).value_or(-1), qint64(40 + 4 * entries));
    }

    void decodes_data() {
        QTest::addColumn<QByteArray>("dib");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QRgb>>("pixels"); // row by row, top first

        // A positive height stores rows bottom first, so the second row of bits is the image's top
        // row; each row is padded to four bytes.
        QTest::newRow("1 bit, bottom-up")
            << Dib(2, 2, 1, 0, 0, Entries({0xff0000ff, 0xffffff00}),
                   QByteArray::fromHex("40000000"
                                       "80000000"))
            << QSize(2, 2) << QList<QRgb>{0xffffff00, 0xff0000ff, 0xff0000ff, 0xffffff00};
        QTest::newRow("8 bits, 2 used")
            << Dib(3, 1, 8, 0, 2, Entries({0xff112233, 0xff445566}),
                   QByteArray::fromHex("00010000"))
            << QSize(3, 1) << QList<QRgb>{0xff112233, 0xff445566, 0xff112233};
        // A negative height means the rows are stored top first; 24-bit pixels are blue, green,
        // red.
        QTest::newRow("24 bits, top-down")
            << Dib(1, -2, 24, 0, 0, {}, QByteArray::fromHex("0000ff00ff000000")) << QSize(1, 2)
            << QList<QRgb>{0xffff0000, 0xff0000ff};
        QTest::newRow("8 bits, top-down") << Dib(1, -2, 8, 0, 2, Entries({0xff112233, 0xff445566}),
                                                 QByteArray::fromHex("0000000001000000"))
                                          << QSize(1, 2) << QList<QRgb>{0xff112233, 0xff445566};
        // A 108-byte header is accepted, and the bits start right after it since 24 bits need no
        // table.
        QTest::newRow("longer header")
            << Dib(1, 1, 24, 0, 0, {}, QByteArray::fromHex("00ff0000"), 108) << QSize(1, 1)
            << QList<QRgb>{0xff00ff00};
        QTest::newRow("24 bits") << Dib(1, 2, 24, 0, 0, {},
                                        QByteArray::fromHex("0000ff00"
                                                            "ff000000"))
                                 << QSize(1, 2) << QList<QRgb>{0xff0000ff, 0xffff0000};
        // Plain 32-bit pixels are read as blue, green, red with the fourth byte ignored, so each
        // decodes opaque.
        QTest::newRow("32 bits plain ignores alpha")
            << Dib(2, 1, 32, 0, 0, {},
                   QByteArray::fromHex("30201000"
                                       "01020304"))
            << QSize(2, 1) << QList<QRgb>{0xff102030, 0xff030201};
        // The masks pick 5-6-5 fields out of each little-endian 16-bit pixel. The expected values
        // show a full 5-bit red field becoming 0xf8, shifted up with the low bits left zero.
        QTest::newRow("16 bits 565 with masks")
            << Dib(2, 1, 16, 3, 0, Masks(0xf800, 0x07e0, 0x001f),
                   QByteArray::fromHex("00f8"
                                       "1f00"))
            << QSize(2, 1) << QList<QRgb>{0xfff80000, 0xff0000f8};
    }

    void decodes() {
        QFETCH(QByteArray, dib);
        QFETCH(QSize, size);
        QFETCH(QList<QRgb>, pixels);
        const QImage image = DecodeDib(dib);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), size);
        QList<QRgb> seen;
        // Pixels are gathered top row first to match the order the rows list them in.
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                seen << image.pixel(x, y);
        }
        QCOMPARE(seen, pixels);
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("dib");
        QTest::newRow("empty") << QByteArray();
        // One byte short of the 40-byte info header.
        QTest::newRow("header cut short") << Dib(1, 1, 24, 0, 0, {}, {}).left(39);
        // A 12-byte core header is refused even though a pixel's worth of bits follows.
        QTest::newRow("core header") << Dib(1, 1, 24, 0, 0, {}, QByteArray(4, '\0'), 12);
        QTest::newRow("header longer than the data") << [] {
            QByteArray d = Dib(1, 1, 24, 0, 0, {}, QByteArray(4, '\0'));
            qToLittleEndian<uint32_t>(4000, d.data());
            return d;
        }();
        // At 8 bits with no used count the table needs 256 entries, but only one is present.
        QTest::newRow("table runs past the data")
            << Dib(1, 1, 8, 0, 0, Entries({0}), QByteArray(4, '\0'));
        // 100 × 100 at 24 bits needs 300 bytes per row, 30,000 in all, but only 300 are given.
        QTest::newRow("too few bits") << Dib(100, 100, 24, 0, 0, {}, QByteArray(300, '\0'));
        QTest::newRow("zero width") << Dib(0, 5, 24, 0, 0, {}, QByteArray(64, '\0'));
        // A row of INT_MAX pixels at 65535 bits each is far past what 32-bit arithmetic holds;
        // decoding must still return null.
        QTest::newRow("rows longer than any data")
            << Dib(INT_MAX, 200000000, 65535, 0, 0, {}, QByteArray(64, '\0'));
        // 100,000 × 100,000 claims 10^10 pixels with only 64 bytes behind it.
        QTest::newRow("gigapixels claimed")
            << Dib(100000, 100000, 1, 0, 0, Entries({0, 0}), QByteArray(64, '\0'));
    }

    void refused() {
        QFETCH(QByteArray, dib);
        QVERIFY(DecodeDib(dib).isNull());
    }

    void damagedDibsFailCleanly() {
        // A valid 5 × 3 bitmap at 8 bits with four colours; each row holds five indices padded to
        // eight bytes.
        const QByteArray dib =
            Dib(5, 3, 8, 0, 4, Entries({0xff000000, 0xffff0000, 0xff00ff00, 0xff0000ff}),
                QByteArray::fromHex("0001020300000000"
                                    "0302010000000000"
                                    "0000000000000000"));
        QVERIFY(!DecodeDib(dib).isNull());
        // A fixed seed makes every run damage the same bytes, so a failure can be repeated.
        QRandomGenerator random(20261217);
        for (int round = 0; round < 600; ++round) {
            QByteArray damaged = dib;
            // Each round overwrites one to four random positions of a fresh copy with random
            // values.
            const int changes = 1 + random.bounded(4);
            for (int c = 0; c < changes; ++c)
                damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
            const QImage image = DecodeDib(damaged);
            // Whatever the damage, the result is a null image or one of at most 100,000,000
            // pixels; a crash fails the run too.
            QVERIFY(image.isNull() || qint64(image.width()) * image.height() <= 100000000);
        }
    }

    // The 300-character name comes back as its first 260 characters, filling the field with no
    // terminating zero.
    void fileGroupDescriptor() {
        const QString longName = QString(300, u'x');
        const auto names = ParseFileGroupDescriptor(
            Descriptor({QStringLiteral("写真.JPG"), QStringLiteral("notes.txt"), longName}));
        QVERIFY(names);
        QCOMPARE(*names, (QStringList{QStringLiteral("写真.JPG"), QStringLiteral("notes.txt"),
                                      QString(260, u'x')}));

        QByteArray overstated = Descriptor({QStringLiteral("a.png")});
        // The count is raised to 2 while only one entry follows, so the block is too short for
        // what it claims.
        qToLittleEndian<uint32_t>(2, overstated.data());
        QVERIFY(!ParseFileGroupDescriptor(overstated));
        // Three bytes cannot hold the 32-bit count. An empty descriptor still parses, to no names.
        QVERIFY(!ParseFileGroupDescriptor(QByteArray(3, '\0')));
        QCOMPARE(ParseFileGroupDescriptor(Descriptor({}))->size(), 0);
    }
};

VITRELLE_TEST(TestDib);
#include "tst_Dib.moc"
