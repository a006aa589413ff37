#include "common/PictureFixtures.h"
#include "common/TestRegistry.h"
#include "compare/ImageDiff.h"

#include <QTest>

#include <cmath>

using render::Pixels;
using render::Solid;

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;

QRgb Grey(int level) {
    return qRgb(level, level, level);
}

// Six columns, black on the left and white on the right, five rows high; with
// grey, the edge pixel (3, 2) is grey as an anti-aliased edge would draw it.
QImage Edge(bool grey) {
    QImage image(6, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, y, x < 3 ? kBlack : kWhite);
    }
    if (grey)
        image.setPixel(3, 2, Grey(128));
    return image;
}

// The smallest threshold that lets a difference of d in every channel of an
// opaque pixel pass: the YIQ distance of such a pair is 0.5053 d² (I and Q
// cancel), so the threshold is d · sqrt(0.5053 / 35215).
double ThresholdOfGreyStep(int d) {
    return d * std::sqrt(0.5053 / 35215);
}

} // namespace

class TestImageDiff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Counts derived by hand from the rule: a pixel differs when 0.5053 d²
    // passes 35215 t² for a grey step d; anti-aliasing by the neighbourhood.
    void counts_data() {
        QTest::addColumn<QImage>("a");
        QTest::addColumn<QImage>("b");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("ignoreAntialiasing");
        QTest::addColumn<int>("differing");
        QTest::addColumn<int>("excused");
        QTest::addColumn<QSize>("size");

        const QImage grey = Solid(3, 3, Grey(100));
        QImage onePixel = grey.copy();
        onePixel.setPixel(1, 2, kRed);
        QTest::newRow("identical") << grey << grey.copy() << 0.1 << false << 0 << 0 << QSize(3, 3);
        QTest::newRow("one pixel off") << grey << onePixel << 0.1 << false << 1 << 0 << QSize(3, 3);
        QTest::newRow("one pixel off, threshold 0")
            << grey << onePixel << 0.0 << false << 1 << 0 << QSize(3, 3);
        QTest::newRow("one pixel off, threshold 1")
            << grey << onePixel << 1.0 << false << 0 << 0 << QSize(3, 3);
        // 0.5053 · 26² = 341.6 is below 35215 · 0.1² = 352.15; 27² gives 368.4.
        QTest::newRow("grey step 26: below the threshold")
            << Solid(2, 2, Grey(100)) << Solid(2, 2, Grey(126)) << 0.1 << false << 0 << 0
            << QSize(2, 2);
        QTest::newRow("grey step 27: above the threshold")
            << Solid(2, 2, Grey(100)) << Solid(2, 2, Grey(127)) << 0.1 << false << 4 << 0
            << QSize(2, 2);
        QTest::newRow("darker or brighter alike")
            << Solid(2, 2, Grey(127)) << Solid(2, 2, Grey(100)) << 0.1 << false << 4 << 0
            << QSize(2, 2);
        // The grey pixel has no equal neighbour, black ones and white ones, and
        // its brightest neighbour (3, 1) sits among three whites in both.
        QTest::newRow("anti-aliased edge counted")
            << Edge(false) << Edge(true) << 0.1 << false << 1 << 0 << QSize(6, 5);
        QTest::newRow("anti-aliased edge ignored")
            << Edge(false) << Edge(true) << 0.1 << true << 0 << 1 << QSize(6, 5);
        QTest::newRow("anti-aliased edge ignored, either order")
            << Edge(true) << Edge(false) << 0.1 << true << 0 << 1 << QSize(6, 5);
        // In the middle of a flat area a changed pixel is no anti-aliasing.
        QTest::newRow("flat area is no edge")
            << grey << onePixel << 0.1 << true << 1 << 0 << QSize(3, 3);
        // The missing column of the narrower picture is transparent against
        // opaque red: two pixels of six.
        QTest::newRow("different sizes")
            << Solid(2, 2, kRed) << Solid(3, 2, kRed) << 0.1 << false << 2 << 0 << QSize(3, 2);
        QTest::newRow("different sizes, both ways")
            << Solid(3, 1, kRed) << Solid(1, 2, kRed) << 0.1 << false << 3 << 0 << QSize(3, 2);
        // Transparent pixels are equal whatever colour they carry.
        QTest::newRow("transparent in any colour")
            << Solid(2, 2, 0x00FF0000) << Solid(2, 2, 0x000000FF) << 0.0 << false << 0 << 0
            << QSize(2, 2);
        // Over the pattern a transparent pixel is not white.
        QTest::newRow("transparent against white")
            << Solid(1, 1, 0) << Solid(1, 1, kWhite) << 0.1 << false << 1 << 0 << QSize(1, 1);
        // Over the pattern's dark grey 48 the half-transparent black is 48 · 127 /
        // 255 = 23.9 lighter in every channel: 0.5053 · 23.9² = 289 < 352.15.
        QTest::newRow("half-transparent black against opaque black")
            << Solid(1, 1, 0x80000000) << Solid(1, 1, kBlack) << 0.1 << false << 0 << 0
            << QSize(1, 1);
    }
    void counts() {
        QFETCH(QImage, a);
        QFETCH(QImage, b);
        QFETCH(double, threshold);
        QFETCH(bool, ignoreAntialiasing);
        QFETCH(int, differing);
        QFETCH(int, excused);
        QFETCH(QSize, size);
        CDiffOptions options;
        options.threshold = threshold;
        options.ignoreAntialiasing = ignoreAntialiasing;
        const CDiffResult result = DiffImages(a, b, options);
        QCOMPARE(result.size, size);
        QCOMPARE(result.differing, qint64(differing));
        QCOMPARE(result.antialiased, qint64(excused));
        QCOMPARE(result.Matches(), differing == 0);
        QCOMPARE(result.Percentage(), 100.0 * differing / (size.width() * size.height()));
        // The highlight's count is the same.
        QImage highlight;
        QCOMPARE(HighlightDifferences(a, b, options, highlight).differing, qint64(differing));
        QCOMPARE(highlight.size(), size);
    }

    // Over white, transparent and white are equal; over the pattern they are not.
    void backdrop_data() {
        QTest::addColumn<int>("backdrop");
        QTest::addColumn<int>("differing");
        QTest::newRow("pattern") << int(DiffBackdrop::Pattern) << 1;
        QTest::newRow("white") << int(DiffBackdrop::White) << 0;
    }
    void backdrop() {
        QFETCH(int, backdrop);
        QFETCH(int, differing);
        CDiffOptions options;
        options.backdrop = DiffBackdrop(backdrop);
        QCOMPARE(DiffImages(Solid(1, 1, 0), Solid(1, 1, kWhite), options).differing,
                 qint64(differing));
    }

    void largestDifferenceIsAThreshold() {
        const CDiffResult result =
            DiffImages(Solid(2, 1, Grey(100)), Pixels(2, 1, {Grey(100), Grey(127)}), {});
        QVERIFY(std::abs(result.largest - ThresholdOfGreyStep(27)) < 1e-6);
        CDiffOptions justAbove;
        justAbove.threshold = result.largest + 1e-9;
        QCOMPARE(DiffImages(Solid(2, 1, Grey(100)), Pixels(2, 1, {Grey(100), Grey(127)}), justAbove)
                     .differing,
                 qint64(0));
        const double blackToWhite =
            DiffImages(Solid(1, 1, kBlack), Solid(1, 1, kWhite), {}).largest;
        QVERIFY(std::abs(blackToWhite - ThresholdOfGreyStep(255)) < 1e-6);
    }

    // pixelmatch's picture: the base faded to a grey over white, differences
    // red, excused anti-aliasing yellow.
    void highlightPicture() {
        CDiffOptions options;
        options.ignoreAntialiasing = true;
        QImage base = Edge(false);
        base.setPixel(0, 0, Grey(100));
        QImage other = Edge(true);
        other.setPixel(5, 4, kRed);
        QImage highlight;
        const CDiffResult result = HighlightDifferences(base, other, options, highlight);
        QCOMPARE(result.differing, qint64(2)); // (0, 0) and (5, 4)
        QCOMPARE(highlight.format(), QImage::Format_ARGB32);
        QCOMPARE(highlight.pixel(5, 4), kRed);
        QCOMPARE(highlight.pixel(0, 0), kRed);
        QCOMPARE(highlight.pixel(3, 2), 0xFFFFFF00);
        // 255 + (0 - 255) · 0.1 = 229.5, cut to 229; white stays white.
        QCOMPARE(highlight.pixel(1, 1), Grey(229));
        QCOMPARE(highlight.pixel(4, 1), kWhite);
        // The caller's base is untouched.
        QCOMPARE(base.pixel(1, 1), kBlack);
    }

    // A base handed over becomes the highlight: no third picture is made.
    void handedOverBaseBecomesTheHighlight() {
        QImage base = Solid(64, 64, Grey(50));
        const uchar* pixels = base.constBits();
        QImage highlight;
        HighlightDifferences(std::move(base), Solid(64, 64, Grey(60)), {}, highlight);
        QCOMPARE(highlight.constBits(), pixels);
        QCOMPARE(highlight.pixel(10, 10), Grey(234)); // 255 + (50 - 255) · 0.1 = 234.5
    }

    // Pictures of other formats are compared by their colours.
    void premultipliedAndOpaqueFormats() {
        QImage premultiplied(2, 2, QImage::Format_ARGB32_Premultiplied);
        premultiplied.fill(QColor::fromRgba(0x80FF0000));
        QImage straight = Solid(2, 2, 0x80FF0000);
        QCOMPARE(DiffImages(premultiplied, straight, {}).differing, qint64(0));
        QImage rgb(2, 2, QImage::Format_RGB32);
        rgb.fill(kRed);
        QCOMPARE(DiffImages(rgb, Solid(2, 2, kRed), {}).differing, qint64(0));
    }

    // Many rows: the bands of every core add up.
    void largePictureCountsEveryRow() {
        QImage a = Solid(97, 1003, Grey(10));
        QImage b = a.copy();
        for (int y = 0; y < b.height(); y += 7)
            b.setPixel(y % b.width(), y, kWhite);
        QCOMPARE(DiffImages(a, b, {}).differing, qint64((1003 + 6) / 7));
    }

    void emptyPictures() {
        const CDiffResult result = DiffImages(QImage(), QImage(), {});
        QVERIFY(result.size.isEmpty());
        QCOMPARE(result.Percentage(), 0.0);
    }
};

VITRELLE_TEST(TestImageDiff);
#include "tst_ImageDiff.moc"
