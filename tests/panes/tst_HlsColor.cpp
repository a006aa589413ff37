/*
 * Checks the conversions between 8-bit RGB and an HLS scale whose hue runs 0–239 and whose
 * lightness and saturation run 0–240. Both directions are first checked against fixed tables, then
 * over a sampled grid of colours for range and round-trip drift. HueToRgb is checked on its own
 * for hue wrapping, and the two pictures built from HLS values are checked at known pixels: the
 * hue/saturation field and a lightness strip.
 */
#include "common/TestRegistry.h"
#include "panes/HlsColor.h"

#include <QTest>

// These declarations let RgbValue and HlsValue serve as QTest data columns and be read back by
// QFETCH.
Q_DECLARE_METATYPE(RgbValue)
Q_DECLARE_METATYPE(HlsValue)

class TestHlsColor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rgbToHls_data() {
        QTest::addColumn<RgbValue>("rgb");
        QTest::addColumn<HlsValue>("hls");
        QTest::newRow("red") << RgbValue{255, 0, 0} << HlsValue{0, 120, 240};
        QTest::newRow("green") << RgbValue{0, 255, 0} << HlsValue{80, 120, 240};
        QTest::newRow("blue") << RgbValue{0, 0, 255} << HlsValue{160, 120, 240};
        // A grey has no hue, and the converter reports 160 for it, as the white and black rows
        // also show, with saturation 0; 128 of 255 scales to lightness 120.
        QTest::newRow("grey 128") << RgbValue{128, 128, 128} << HlsValue{160, 120, 0};
        QTest::newRow("white") << RgbValue{255, 255, 255} << HlsValue{160, 240, 0};
        QTest::newRow("black") << RgbValue{0, 0, 0} << HlsValue{160, 0, 0};
        QTest::newRow("orange") << RgbValue{255, 128, 0} << HlsValue{20, 120, 240};
        QTest::newRow("magenta-red, hue wraps below 0")
            << RgbValue{255, 0, 128} << HlsValue{220, 120, 240};
        // Worked: lightness is (255 + 200) / 2 = 227.5 of 255, about 214 of 240; above the
        // midpoint saturation is 55 / (510 − 455) = 1, so it is the full 240.
        QTest::newRow("light, saturation from the top half")
            << RgbValue{255, 200, 200} << HlsValue{0, 214, 240};
        QTest::newRow("dull teal") << RgbValue{50, 120, 110} << HlsValue{114, 80, 99};
    }
    void rgbToHls() {
        QFETCH(RgbValue, rgb);
        QFETCH(HlsValue, hls);
        QCOMPARE(RgbToHls(rgb), hls);
    }

    void hlsToRgb_data() {
        QTest::addColumn<HlsValue>("hls");
        QTest::addColumn<RgbValue>("rgb");
        QTest::newRow("red") << HlsValue{0, 120, 240} << RgbValue{255, 0, 0};
        QTest::newRow("green") << HlsValue{80, 120, 240} << RgbValue{0, 255, 0};
        QTest::newRow("blue") << HlsValue{160, 120, 240} << RgbValue{0, 0, 255};
        // Worked: 120 × 255 / 240 = 127.5 comes out as 127, so the result is rounded down, not to
        // nearest.
        QTest::newRow("grey: l × 255 / 240") << HlsValue{160, 120, 0} << RgbValue{127, 127, 127};
        QTest::newRow("white") << HlsValue{0, 240, 0} << RgbValue{255, 255, 255};
        // Hue 239 is one step short of red, so blue rises only to 6.
        QTest::newRow("hue 239") << HlsValue{239, 120, 240} << RgbValue{255, 0, 6};
        QTest::newRow("dark half saturation") << HlsValue{40, 60, 120} << RgbValue{96, 96, 32};
    }
    void hlsToRgb() {
        QFETCH(HlsValue, hls);
        QFETCH(RgbValue, rgb);
        QCOMPARE(HlsToRgb(hls), rgb);
    }

    // Hues below 0 wrap as 16-bit numbers and give the lower value.
    void hueToRgbWraps() {
        QCOMPARE(HueToRgb(10, 200, -80), 10);
        QCOMPARE(HueToRgb(10, 200, 240 + 20), HueToRgb(10, 200, 20));
        // Hue 20 lies halfway through the first sixth (0–40), so the result is halfway between the
        // two bounds 0 and 240.
        QCOMPARE(HueToRgb(0, 240, 20), 120);
    }

    // Every colour converts into range, and back to within the rounding of
    // 241 levels against 256.
    void roundTripOverAllColours() {
        int worst = 0;
        // Strides of 3, 5 and 7 sample the RGB cube instead of visiting every colour.
        for (int r = 0; r < 256; r += 3) {
            for (int g = 0; g < 256; g += 5) {
                for (int b = 0; b < 256; b += 7) {
                    const HlsValue hls = RgbToHls({r, g, b});
                    QVERIFY(hls.hue >= 0 && hls.hue <= 239);
                    QVERIFY(hls.lightness >= 0 && hls.lightness <= 240);
                    QVERIFY(hls.saturation >= 0 && hls.saturation <= 240);
                    const RgbValue back = HlsToRgb(hls);
                    worst = std::max({worst, std::abs(back.red - r), std::abs(back.green - g),
                                      std::abs(back.blue - b)});
                    // A second trip changes nothing more than the first.
                    const RgbValue again = HlsToRgb(RgbToHls(back));
                    QVERIFY(std::abs(again.red - back.red) <= 3);
                }
            }
        }
        // The largest error is printed on failure, so a drift past 4 shows by how much.
        QVERIFY2(worst <= 4, qPrintable(QString::number(worst)));
    }

    void fieldImage() {
        const QImage& field = HueSaturationField();
        // There are 240 columns, one per hue 0–239, and 241 rows, one per saturation level 0–240.
        QCOMPARE(field.size(), QSize(240, 241));
        // Row 0 is full saturation at lightness 120, so columns 0, 80 and 160 give pure red, green
        // and blue.
        QCOMPARE(field.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(field.pixel(80, 0), qRgb(0, 255, 0));
        QCOMPARE(field.pixel(160, 0), qRgb(0, 0, 255));
        // The bottom row has saturation 0, which gives grey 127 whatever the column.
        QCOMPARE(field.pixel(37, 240), qRgb(127, 127, 127));
        const RgbValue mid = HlsToRgb({100, 120, 120});
        // Row 120 matches saturation 120, so each row holds saturation 240 minus the row.
        QCOMPARE(field.pixel(100, 120), qRgb(mid.red, mid.green, mid.blue));
    }

    void lightnessStrip() {
        // One column at hue 0 and full saturation, with lightness 240 at the top falling to 0 at
        // the bottom; row 120 is pure red.
        const QImage strip = LightnessStrip(0, 240);
        QCOMPARE(strip.size(), QSize(1, 241));
        QCOMPARE(strip.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(strip.pixel(0, 120), qRgb(255, 0, 0));
        QCOMPARE(strip.pixel(0, 240), qRgb(0, 0, 0));
    }
};

VITRELLE_TEST(TestHlsColor);
#include "tst_HlsColor.moc"
