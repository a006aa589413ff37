#include "Fixtures.h"
#include "common/TestRegistry.h"

#include "imaging/BitmapHolder.h"
#include "imaging/ReducedDecode.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Is the square of full pixels around (x, y), reach on every side, all one
// colour? Reduced pixels there must show that colour too.
bool Uniform(const QImage& full, int x, int y, int reach) {
    const QRgb colour = full.pixel(x, y);
    for (int v = std::max(0, y - reach); v <= std::min(full.height() - 1, y + reach); ++v) {
        for (int u = std::max(0, x - reach); u <= std::min(full.width() - 1, x + reach); ++u) {
            if (!Near(full.pixel(u, v), colour, 8))
                return false;
        }
    }
    return true;
}

} // namespace

// A JPEG decoded reduced stands for the picture itself: the same upright
// size, every reduced pixel showing what the full decode shows where the
// reduced copy is drawn over the picture's box.
class TestReducedDecode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standsForTheFullDecode_data() {
        QTest::addColumn<int>("reduction");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("progressive"); // made from its first scans alone
        for (const int reduction : reductionsOffered) {
            for (int orientation = 1; orientation <= 8; ++orientation) {
                QTest::addRow("1/%d, orientation %d", reduction, orientation)
                    << reduction << orientation << false;
            }
            QTest::addRow("1/%d, progressive", reduction) << reduction << 1 << true;
            QTest::addRow("1/%d, progressive, orientation 6", reduction) << reduction << 6 << true;
        }
    }
    void standsForTheFullDecode() {
        QFETCH(int, reduction);
        QFETCH(int, orientation);
        QFETCH(bool, progressive);
        // Sides that are not whole blocks, so that the last reduced pixels
        // stand for partial blocks.
        const QByteArray bytes = fixtures::JpegWithExif(
            fixtures::Quadrants(200, 124), fixtures::ExifTiff(quint16(orientation)), progressive);
        bool upright = false;
        const BitmapPtr full = DecodeImageBytes(bytes, upright);
        QVERIFY(full);
        const std::optional<ReducedPicture> reduced = DecodeReducedJpeg(bytes, reduction);
        QVERIFY(reduced);
        QCOMPARE(reduced->reduction, reduction);
        QCOMPARE(reduced->fullSize, full->Bitmap().size());
        QCOMPARE(reduced->image.size(), ReducedSize(full->Bitmap().size(), reduction));
        QCOMPARE(reduced->image.format(), QImage::Format_RGB32);
        const QImage& picture = full->Bitmap();
        const QImage& copy = reduced->image;
        int compared = 0;
        for (int v = 0; v < copy.height(); ++v) {
            for (int u = 0; u < copy.width(); ++u) {
                // The reduced copy is drawn stretched over the whole picture.
                const int x = int((u + 0.5) * picture.width() / copy.width());
                const int y = int((v + 0.5) * picture.height() / copy.height());
                if (!Uniform(picture, x, y, reduction))
                    continue;
                ++compared;
                QVERIFY2(Near(copy.pixel(u, v), picture.pixel(x, y), 24),
                         qPrintable(QStringLiteral("at %1, %2").arg(u).arg(v)));
            }
        }
        // Most of the copy lies inside the quadrants, away from their edges.
        QVERIFY(compared > copy.width() * copy.height() / 3);
    }

    void sizeRoundsUp_data() {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<int>("reduction");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("whole blocks") << QSize(6000, 4000) << 8 << QSize(750, 500);
        QTest::newRow("partial blocks") << QSize(1001, 601) << 8 << QSize(126, 76);
        QTest::newRow("a quarter") << QSize(1001, 601) << 4 << QSize(251, 151);
        QTest::newRow("one pixel") << QSize(1, 1) << 8 << QSize(1, 1);
    }
    void sizeRoundsUp() {
        QFETCH(QSize, full);
        QFETCH(int, reduction);
        QFETCH(QSize, expected);
        QCOMPARE(ReducedSize(full, reduction), expected);
    }

    // No reduced path: other formats, damaged and cancelled decodes give
    // nothing, and the picture itself is awaited.
    void givesNothingWithoutAPath_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("reduction");
        const QImage image = fixtures::Quadrants(64, 32);
        const QByteArray jpeg = fixtures::Encode(image, "jpeg");
        QTest::newRow("png") << fixtures::Encode(image, "png") << 8;
        QTest::newRow("jpeg cut in its header") << jpeg.left(40) << 8;
        QTest::newRow("not a reduction jpeg offers") << jpeg << 3;
        QTest::newRow("empty") << QByteArray() << 2;
    }
    void givesNothingWithoutAPath() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, reduction);
        QVERIFY(!DecodeReducedJpeg(bytes, reduction));
    }

    // Read from its file a little at a time, a JPEG decodes as from memory;
    // another file gives nothing.
    void fileDecodesAsBytes() {
        QTemporaryDir dir;
        const QByteArray jpeg =
            fixtures::JpegWithExif(fixtures::Quadrants(200, 124), fixtures::ExifTiff(6));
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(fixtures::WriteFile(path, jpeg));
        const auto fromFile = DecodeReducedJpegFile(path, 4);
        const auto fromBytes = DecodeReducedJpeg(jpeg, 4);
        QVERIFY(fromFile && fromBytes);
        QCOMPARE(fromFile->image, fromBytes->image);
        QCOMPARE(fromFile->fullSize, QSize(124, 200));
        const QString png = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(fixtures::WriteFile(png, fixtures::Encode(fixtures::Quadrants(), "png")));
        QVERIFY(!DecodeReducedJpegFile(png, 4));
        QVERIFY(!DecodeReducedJpegFile(dir.filePath(QStringLiteral("missing.jpg")), 4));
    }

    void cancelledDecodeGivesNothing() {
        const QByteArray jpeg = fixtures::Encode(fixtures::Quadrants(640, 480), "jpeg");
        const std::atomic<bool> cancel = true;
        QVERIFY(!DecodeReducedJpeg(jpeg, 2, &cancel));
        const std::atomic<bool> goOn = false;
        QVERIFY(DecodeReducedJpeg(jpeg, 2, &goOn));
    }

    // The strongest reduction that still gives the screen every pixel; an
    // eighth first where no reduction does.
    void reductionFollowsTheZoom_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("expected");
        QTest::newRow("12.5 %") << 0.125 << 8;
        QTest::newRow("20 %") << 0.2 << 4;
        QTest::newRow("25 %") << 0.25 << 4;
        QTest::newRow("50 %") << 0.5 << 2;
        QTest::newRow("60 %") << 0.6 << 8;
        QTest::newRow("100 %") << 1.0 << 8;
        QTest::newRow("800 %") << 8.0 << 8;
    }
    void reductionFollowsTheZoom() {
        QFETCH(double, scale);
        QFETCH(int, expected);
        QCOMPARE(StandInReduction(scale), expected);
    }
};

VITRELLE_TEST(TestReducedDecode);
#include "tst_ReducedDecode.moc"
