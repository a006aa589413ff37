/*
 * Tests the free functions that turn a measured drawing speed into a pixel threshold and choose a
 * reduced-copy factor for a layer, and checks the calibration picture and the speed measurement
 * itself. Each row pairs inputs with expected outputs, so the arithmetic is fixed by example.
 */
#include "RenderFixtures.h"
#include "common/TestRegistry.h"

#include "render/Calibration.h"

#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>

// The measured drawing speed, the threshold derived from it, and how a
// changing layer is shown.
class TestCalibration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thresholdFromSpeed_data() {
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("threshold");
        // The rows fit a threshold of speed / 25 with the fraction cut off: 25e6 gives 1,000,000,
        // and 1049 gives 41.96, kept as 41.
        QTest::newRow("25 Mpx/s") << 25e6 << 1000000;
        QTest::newRow("fraction dropped") << 1000.0 << 40;
        QTest::newRow("fraction dropped, not rounded") << 1049.0 << 41;
        // 1e12 / 25 = 4e10 does not fit an int, so the result is held at INT_MAX; an infinite
        // speed gives the same.
        QTest::newRow("limited") << 1e12 << std::numeric_limits<int>::max();
        QTest::newRow("no measurable time")
            << std::numeric_limits<double>::infinity() << std::numeric_limits<int>::max();
    }
    void thresholdFromSpeed() {
        QFETCH(double, speed);
        QFETCH(int, threshold);
        QCOMPARE(PixelsRealTimeFromSpeed(speed), threshold);
    }

    // Threshold 1,000,000.
    void showingLive_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("useLowRes");
        QTest::addColumn<bool>("live");
        QTest::addColumn<float>("factor");
        // The factor halves until width × height × factor² fits: 3000 × 2000 = 6e6 needs 0.25
        // (375,000), since 0.5 still leaves 1.5e6.
        QTest::newRow("1000 x 1000") << QSize(1000, 1000) << true << true << 1.0f;
        QTest::newRow("2000 x 1000") << QSize(2000, 1000) << true << true << 0.5f;
        QTest::newRow("3000 x 2000") << QSize(3000, 2000) << true << true << 0.25f;
        QTest::newRow("5000 x 4000") << QSize(5000, 4000) << true << true << 0.125f;
        QTest::newRow("4000 x 1000: a quarter fits") << QSize(4000, 1000) << true << true << 0.5f;
        // 16001 × 1000 at 0.25 gives 1,000,062.5, just over the threshold, so the factor drops to
        // 0.125.
        QTest::newRow("16001 x 1000") << QSize(16001, 1000) << true << true << 0.125f;
        // 10^10 pixels overflow 32 bits; the factor still stops at 0.125 and the layer counts as
        // live, though the reduced copy stays far above the threshold.
        QTest::newRow("beyond 32 bits") << QSize(100000, 100000) << true << true << 0.125f;
        // Without reduced copies the factor stays 1, and a layer is live only when its full size
        // fits; exactly 1,000,000 pixels still counts.
        QTest::newRow("2000 x 1000 without reduced copies")
            << QSize(2000, 1000) << false << false << 1.0f;
        QTest::newRow("1000 x 1000 without reduced copies")
            << QSize(1000, 1000) << false << true << 1.0f;
    }
    void showingLive() {
        QFETCH(QSize, picture);
        QFETCH(bool, useLowRes);
        auto layer = std::make_shared<CKLayerI>(nullptr);
        layer->naturalWidth = picture.width();
        layer->naturalHeight = picture.height();
        QTEST(layer->CanShowLive(useLowRes, 1000000), "live");
        QTEST(LowResFactor(*layer, useLowRes, 1000000), "factor");
    }

    void calibrationPictureIsSquaresOfVariedColours() {
        const QImage picture = CalibrationPicture();
        QCOMPARE(picture.size(), QSize(1600, 1600));
        QCOMPARE(picture.format(), QImage::Format_ARGB32);
        QSet<int> alphas;
        // Steps over the 80 × 80 grid of 20-pixel squares, checking each square's top-left pixel
        // against its far corner and an inner pixel.
        for (int top = 0; top < 1600; top += 20) {
            for (int left = 0; left < 1600; left += 20) {
                const QRgb colour = picture.pixel(left, top);
                alphas.insert(qAlpha(colour));
                QCOMPARE(picture.pixel(left + 19, top + 19), colour);
                QCOMPARE(picture.pixel(left + 7, top + 13), colour);
            }
        }
        // More than 100 distinct alphas shows that transparency varies across squares, not only
        // colour.
        QVERIFY(alphas.size() > 100);
        QVERIFY(picture.pixel(0, 0) != picture.pixel(20, 0));
    }

    void measuredSpeedIsPositive() {
        // The real speed depends on the machine, so only a positive, non-NaN value is required;
        // infinity passes, matching the threshold row for it.
        const double speed = MeasureDrawingSpeed();
        QVERIFY(speed > 0);
        QVERIFY(!std::isnan(speed));
    }
};

VITRELLE_TEST(TestCalibration);
#include "tst_Calibration.moc"
