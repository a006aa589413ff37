#include "Fixtures.h"
#include "common/TestRegistry.h"

#include "imaging/FastPng.h"
#include "imaging/ImageCodec.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

QImage Noise(int width, int height, bool opaque) {
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(width * 131 + height);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = random.generate() | (opaque ? 0xFF000000u : 0u);
    }
    return image;
}

} // namespace

// The store's PNG encoder must give back exactly the pixels it was given.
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
        QCOMPARE(int(png[8 + 8 + 9]), colourType); // IHDR colour type byte
        const DecodedImage decoded = DecodeImageData(png);
        QVERIFY(!decoded.image.isNull());
        QCOMPARE(decoded.image.convertToFormat(QImage::Format_ARGB32),
                 image.convertToFormat(QImage::Format_ARGB32));
    }

    void emptyImageGivesNothing() { QVERIFY(EncodeFastPng(QImage()).isEmpty()); }
};

VITRELLE_TEST(TestFastPng);
#include "tst_FastPng.moc"
