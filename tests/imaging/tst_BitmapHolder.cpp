/*
 * Tests CBitmapHolder's copies (CopyFrom, CopyNegativeFrom, CopyRgb24From and CopyUprightFrom) and
 * the pictures DecodeImageFile returns. Many checks read raw memory through BytesAt, so they test
 * the byte layout and stride, not only what Bitmap().pixel reports. Numbered gives every pixel its
 * own value, so a misplaced or repeated row shows up in the band-wise and orientation copies.
 */
#include "Fixtures.h"
#include "common/TestRegistry.h"

#include "imaging/BitmapHolder.h"
#include "imaging/ImageCodec.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The four bytes of pixel (x, y) as they lie in memory.
QByteArray BytesAt(const CBitmapHolder& holder, int x, int y, int size = 4) {
    // Rows start at multiples of Stride, which can exceed width times size: a 24-bit copy 5 pixels
    // wide has 15 bytes of pixels in a 16-byte row.
    const auto* row = reinterpret_cast<const char*>(holder.Bits()) + y * holder.Stride();
    return QByteArray(row + x * size, size);
}

// Arguments are in memory order, blue first, the order a 32-bit ARGB pixel takes on a
// little-endian machine.
QByteArray Bgra(int b, int g, int r, int a) {
    const char bytes[] = {char(b), char(g), char(r), char(a)};
    return QByteArray(bytes, 4);
}

// A picture whose pixels all differ, in the given format (a palette repeats
// after 256 of them).
QImage Numbered(int w, int h, QImage::Format format) {
    if (format == QImage::Format_Indexed8) {
        QImage indexed(w, h, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table << qRgb(i, 255 - i, (i * 37) & 255);
        indexed.setColorTable(table);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                indexed.setPixel(x, y, uint((x + y * w) % 256));
        return indexed;
    }
    QImage straight(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            straight.setPixel(x, y, qRgba(x * 25, y, (x * 7 + y) & 255, 128 + (x + y) % 128));
    return straight.convertToFormat(format);
}

} // namespace

// The holder's copies: 32-bit straight ARGB from any source format, negative
// and 24-bit forms.
class TestBitmapHolder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copiesAnyFormatAsStraightArgb_data() {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<QByteArray>("expected"); // bytes of pixel (1, 0)
        QImage rgb24(2, 1, QImage::Format_RGB888);
        rgb24.setPixel(1, 0, qRgb(10, 20, 30));
        QTest::newRow("24-bit") << rgb24 << Bgra(30, 20, 10, 255);
        QImage premultiplied(2, 1, QImage::Format_ARGB32_Premultiplied);
        premultiplied.fill(0);
        premultiplied.setPixel(1, 0, qRgba(50, 100, 25, 128)); // stored premultiplied
        // Unpremultiplying by 255/128 turns 50 into 100, 100 into 199 and 25 into 50, hence blue
        // 50, green 199, red 100.
        QTest::newRow("premultiplied") << premultiplied << Bgra(50, 199, 100, 128);
        QImage palette(2, 1, QImage::Format_Indexed8);
        palette.setColorTable({qRgba(1, 2, 3, 255), qRgba(9, 9, 9, 0)});
        palette.setPixel(0, 0, 0);
        palette.setPixel(1, 0, 1);
        // A palette entry with zero alpha keeps its colour bytes.
        QTest::newRow("palette transparent entry") << palette << Bgra(9, 9, 9, 0);
        QImage gray(2, 1, QImage::Format_Grayscale8);
        gray.fill(77);
        QTest::newRow("grey") << gray << Bgra(77, 77, 77, 255);
        QImage deep(2, 1, QImage::Format_RGBA64);
        deep.fill(QColor::fromRgba64(0xFFFF, 0x8080, 0, 0xFFFF));
        // 0x8080 in 16 bits maps to 128 in 8 bits.
        QTest::newRow("16-bit") << deep << Bgra(0, 128, 255, 255);
    }
    void copiesAnyFormatAsStraightArgb() {
        QFETCH(QImage, source);
        QFETCH(QByteArray, expected);
        CBitmapHolder holder;
        QVERIFY(holder.CopyFrom(source));
        QCOMPARE(holder.Bitmap().format(), QImage::Format_ARGB32);
        QCOMPARE(holder.Width(), 2);
        QCOMPARE(holder.Height(), 1);
        QCOMPARE(holder.PixelCount(), 2);
        // Two pixels of 4 bytes each, with no padding.
        QCOMPARE(holder.Stride(), 8);
        QCOMPARE(BytesAt(holder, 1, 0), expected);
    }

    void keepsItsOwnPixels() {
        QImage source(3, 3, QImage::Format_ARGB32);
        source.fill(qRgba(1, 2, 3, 4));
        CBitmapHolder holder;
        QVERIFY(holder.CopyFrom(source));
        source.fill(0);
        QCOMPARE(holder.Bitmap().pixel(2, 2), qRgba(1, 2, 3, 4));
    }

    void emptyImageFails() {
        CBitmapHolder holder;
        QVERIFY(holder.CopyFrom(fixtures::Quadrants()));
        // The failing copy also clears the picture held from the earlier successful one.
        QVERIFY(!holder.CopyFrom(QImage()));
        QVERIFY(!holder.HasBitmap()); // the old view is gone
        QCOMPARE(holder.PixelCount(), 0);
        QVERIFY(!holder.CopyNegativeFrom(QImage()));
        QVERIFY(!holder.CopyRgb24From(QImage()));
    }

    void negativeInvertsColourNotAlpha() {
        QImage source(2, 2, QImage::Format_ARGB32);
        source.fill(qRgba(0, 255, 128, 0));
        source.setPixel(1, 1, qRgba(10, 20, 30, 128));
        CBitmapHolder holder;
        QVERIFY(holder.CopyNegativeFrom(source));
        QCOMPARE(holder.Bitmap().pixel(1, 1), qRgba(245, 235, 225, 128));
        // Negation is 255 minus each colour channel; alphas 0 and 128 pass through unchanged.
        QCOMPARE(holder.Bitmap().pixel(0, 0), qRgba(255, 0, 127, 0));
    }

    void rgb24DropsAlpha_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("stride");
        // Stride is 3 * width rounded up to a multiple of 4: 15 becomes 16, 12 stays, 3 becomes 4.
        QTest::newRow("width 5") << 5 << 16;
        QTest::newRow("width 4") << 4 << 12;
        QTest::newRow("width 1") << 1 << 4;
    }
    void rgb24DropsAlpha() {
        QFETCH(int, width);
        QFETCH(int, stride);
        QImage source(width, 2, QImage::Format_ARGB32);
        source.fill(qRgba(10, 20, 30, 0)); // transparent: colour kept, not blended
        source.setPixel(width - 1, 1, qRgba(200, 100, 50, 255));
        CBitmapHolder holder;
        QVERIFY(holder.CopyRgb24From(source));
        QCOMPARE(holder.Stride(), stride);
        // Three bytes per pixel, blue, green then red, with the colour kept even though alpha was
        // 0.
        QCOMPARE(BytesAt(holder, 0, 0, 3), QByteArray("\x1e\x14\x0a", 3));
        QCOMPARE(BytesAt(holder, width - 1, 1, 3), QByteArray("\x32\x64\xc8", 3));
    }

    // Wider than a band, and in another format, rows are converted a band at a
    // time; every pixel lands as before.
    void rgb24OfManyRowsAndOtherFormats_data() {
        QTest::addColumn<QImage>("source");
        QTest::newRow("straight, many bands") << Numbered(7, 150, QImage::Format_ARGB32);
        QTest::newRow("premultiplied") << Numbered(7, 150, QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("palette") << Numbered(5, 70, QImage::Format_Indexed8);
    }
    void rgb24OfManyRowsAndOtherFormats() {
        QFETCH(QImage, source);
        CBitmapHolder holder;
        QVERIFY(holder.CopyRgb24From(source));
        const QImage straight = source.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                QCOMPARE(holder.Bitmap().pixel(x, y), straight.pixel(x, y) | 0xFF000000u);
    }

    // Each orientation value puts source pixel (x, y) of a W x H picture where
    // a camera means it, whatever the source format and however many bands.
    void uprightCopy_data() {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<int>("orientation");
        const QImage formats[] = {Numbered(9, 150, QImage::Format_ARGB32),
                                  Numbered(9, 150, QImage::Format_RGB32),
                                  Numbered(6, 70, QImage::Format_Indexed8)};
        for (const QImage& source : formats) {
            // All eight values run for each of the three source formats, giving 24 rows.
            for (int orientation = 1; orientation <= 8; ++orientation)
                QTest::addRow("format %d, orientation %d", int(source.format()), orientation)
                    << source << orientation;
        }
    }
    void uprightCopy() {
        QFETCH(QImage, source);
        QFETCH(int, orientation);
        CBitmapHolder holder;
        QVERIFY(holder.CopyUprightFrom(source, quint16(orientation)));
        const int w = source.width(), h = source.height();
        const QImage& turned = holder.Bitmap();
        QCOMPARE(turned.format(), QImage::Format_ARGB32);
        // Values 5 to 8 swap width and height.
        QCOMPARE(turned.size(), orientation >= 5 ? QSize(h, w) : QSize(w, h));
        // Maps a source pixel to where it must land: for orientation 6 with w 9 and h 150, source
        // (0, 0) goes to (149, 0), top left to top right.
        const auto target = [&](int x, int y) -> QPoint {
            switch (orientation) {
            case 2:
                return {w - 1 - x, y};
            case 3:
                return {w - 1 - x, h - 1 - y};
            case 4:
                return {x, h - 1 - y};
            case 5:
                return {y, x};
            case 6:
                return {h - 1 - y, x};
            case 7:
                return {h - 1 - y, w - 1 - x};
            case 8:
                return {y, w - 1 - x};
            default:
                // Value 1 and any value not listed keep pixels in place.
                return {x, y};
            }
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QCOMPARE(turned.pixel(target(x, y)), source.pixel(x, y));
    }

    // Decoded files: 24-bit PNGs are opaque, transparent GIF colours clear.
    void alphaOfDecodedFiles() {
        QTemporaryDir dir;
        QImage rgb(3, 2, QImage::Format_RGB888);
        rgb.fill(QColor(40, 50, 60));
        QVERIFY(fixtures::WriteFile(dir.filePath("rgb.png"), fixtures::Encode(rgb, "png")));
        // A 24-bit PNG has no alpha channel, so every decoded pixel must read alpha 255.
        const BitmapPtr opaque = DecodeImageFile(dir.filePath("rgb.png"));
        QVERIFY(opaque);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                QCOMPARE(BytesAt(*opaque, x, y), Bgra(60, 50, 40, 255));

        const QList<QRgb> palette{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), 0};
        QVERIFY(fixtures::WriteFile(dir.filePath("t.gif"),
                                    fixtures::Gif(2, 2, palette, {0, 1, 2, 1}, 1)));
        const BitmapPtr gif = DecodeImageFile(dir.filePath("t.gif"));
        QVERIFY(gif);
        QCOMPARE(qAlpha(gif->Bitmap().pixel(1, 0)), 0);
        QCOMPARE(qAlpha(gif->Bitmap().pixel(1, 1)), 0);
        QCOMPARE(gif->Bitmap().pixel(0, 0), qRgba(255, 0, 0, 255));
        QCOMPARE(gif->Bitmap().pixel(0, 1), qRgba(0, 0, 255, 255));
    }
};

VITRELLE_TEST(TestBitmapHolder);
#include "tst_BitmapHolder.moc"
