/*
 * Checks the two comparison pictures by filling solid pictures with one colour each and reading
 * back a single pixel of the result. AmplifiedDifference is expected to give each channel's
 * difference times a gain, cut at 255, with transparent counting as white. TintComposition is
 * expected to give grey where the pictures agree and a pair colour where one is brighter. Pictures
 * of different sizes are compared over the larger size.
 */
#include "common/PictureFixtures.h"
#include "common/TestRegistry.h"
#include "compare/DiffPictures.h"

#include <QTest>

using render::Solid;

class TestDiffPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void amplified_data() {
        QTest::addColumn<QRgb>("a");
        QTest::addColumn<QRgb>("b");
        QTest::addColumn<int>("gain");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("equal turns black")
            << qRgb(10, 20, 30) << qRgb(10, 20, 30) << 8 << qRgb(0, 0, 0);
        // Traced: |10 - 12| · 8 = 16, |20 - 20| · 8 = 0, |30 - 25| · 8 = 40.
        QTest::newRow("per channel, times the gain")
            << qRgb(10, 20, 30) << qRgb(12, 20, 25) << 8 << qRgb(16, 0, 40);
        // 200 · 8 = 1600 and 40 · 8 = 320 both stop at 255, while 1 · 8 = 8 stays.
        QTest::newRow("cut at 255") << qRgb(0, 0, 0) << qRgb(200, 40, 1) << 8 << qRgb(255, 255, 8);
        // Transparent lies over white, so it equals white.
        QTest::newRow("transparent is white")
            << QRgb(0) << qRgb(255, 255, 255) << 8 << qRgb(0, 0, 0);
    }
    void amplified() {
        QFETCH(QRgb, a);
        QFETCH(QRgb, b);
        QFETCH(int, gain);
        QFETCH(QRgb, expected);
        // Pixel (2, 1) is the last corner of the 3 × 2 picture.
        const QImage result = AmplifiedDifference(Solid(3, 2, a), Solid(3, 2, b), gain);
        QCOMPARE(result.size(), QSize(3, 2));
        QCOMPARE(result.pixel(2, 1), expected);
    }

    // Where the pictures agree the tint is grey; where they do not, the colour
    // tells which one is brighter.
    void tint_data() {
        QTest::addColumn<int>("pair");
        QTest::addColumn<QRgb>("a");
        QTest::addColumn<QRgb>("b");
        QTest::addColumn<QRgb>("expected");
        const int cyan = int(TintPair::RedCyan);
        const int green = int(TintPair::MagentaGreen);
        QTest::newRow("agree: grey")
            << cyan << qRgb(90, 90, 90) << qRgb(90, 90, 90) << qRgb(90, 90, 90);
        QTest::newRow("a bright: red")
            << cyan << qRgb(255, 255, 255) << qRgb(0, 0, 0) << qRgb(255, 0, 0);
        QTest::newRow("b bright: cyan")
            << cyan << qRgb(0, 0, 0) << qRgb(255, 255, 255) << qRgb(0, 255, 255);
        QTest::newRow("a bright: magenta")
            << green << qRgb(255, 255, 255) << qRgb(0, 0, 0) << qRgb(255, 0, 255);
        QTest::newRow("b bright: green")
            << green << qRgb(0, 0, 0) << qRgb(255, 255, 255) << qRgb(0, 255, 0);
        QTest::newRow("agree in colour: its grey")
            << green << qRgb(255, 0, 0) << qRgb(255, 0, 0) << qRgb(76, 76, 76);
    }
    void tint() {
        QFETCH(int, pair);
        QFETCH(QRgb, a);
        QFETCH(QRgb, b);
        QFETCH(QRgb, expected);
        const QImage result = TintComposition(Solid(2, 2, a), Solid(2, 2, b), TintPair(pair));
        QCOMPARE(result.pixel(1, 1), expected);
    }

    // Over the larger size, the smaller picture's missing part transparent.
    void differentSizes() {
        const QImage amplified =
            AmplifiedDifference(Solid(1, 1, qRgb(0, 0, 0)), Solid(2, 3, qRgb(0, 0, 0)), 1);
        QCOMPARE(amplified.size(), QSize(2, 3));
        QCOMPARE(amplified.pixel(0, 0), qRgb(0, 0, 0));
        // The 1 × 1 picture has no pixel here, so transparent, taken as white, meets black: 255 in
        // every channel at gain 1.
        QCOMPARE(amplified.pixel(1, 2), qRgb(255, 255, 255));
        const QImage tint = TintComposition(Solid(3, 1, qRgb(0, 0, 0)), Solid(1, 1, 0));
        QCOMPARE(tint.size(), QSize(3, 1));
        // Black meets the missing, so white, pixel of the 1 × 1 picture: b is brighter, so cyan.
        QCOMPARE(tint.pixel(2, 0), qRgb(0, 255, 255));
    }

    void nothingToCompare() {
        QVERIFY(AmplifiedDifference(QImage(), QImage()).isNull());
        QVERIFY(TintComposition(QImage(), QImage()).isNull());
    }
};

// Registered as "TestDiffPictures", the name that selects this class alone on the command line.
VITRELLE_TEST(TestDiffPictures);
#include "tst_DiffPictures.moc"
