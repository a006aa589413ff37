/*
 * Checks CLowResCache, which keeps reduced copies of a layer's picture up to the capacity given to
 * its constructor. The tests cover reduced sizes, which layer changes still find the same copy,
 * dropping of the least recently found copy once capacity is reached, and that a capacity of zero
 * or less stores nothing. The 1000 × 600 picture is made once in initTestCase. Each test gets a
 * fresh temporary folder and cache manager with that picture registered.
 */
#include "RenderFixtures.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"

#include "render/ApplyEffectCache.h"
#include "render/LowResCache.h"

#include <QTest>

using namespace render;

namespace {

constexpr QRgb kBlue = 0xFF0000FF;

} // namespace

// Reduced copies: sizes, matching, recency and capacity.
class TestLowResCache : public QObject {
    Q_OBJECT

    std::unique_ptr<fixtures::ScopedTmpDir> folder;
    std::shared_ptr<CCacheMan> cacheMan;
    CApplyEffectCache effects;
    QImage picture;
    QString key;

    // Each call makes a new layer over the shared picture, with default placement.
    std::shared_ptr<CKLayerI> Layer() { return ImageLayer(cacheMan, key, picture); }

private Q_SLOTS:
    // Runs once before all tests, so every test and data row reuses the same picture.
    void initTestCase() { picture = Solid(1000, 600, kBlue); }
    void init() {
        folder = std::make_unique<fixtures::ScopedTmpDir>();
        cacheMan = NewCacheMan();
        key = AddPicture(*cacheMan, picture);
    }
    void cleanup() {
        cacheMan.reset();
        folder.reset();
    }

    void reducedSize_data() {
        QTest::addColumn<float>("factor");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("half") << 0.5f << QSize(500, 300);
        QTest::newRow("quarter") << 0.25f << QSize(250, 150);
        // 1000 × 0.125 = 125 and 600 × 0.125 = 75.
        QTest::newRow("eighth") << 0.125f << QSize(125, 75);
    }
    void reducedSize() {
        QFETCH(float, factor);
        QFETCH(QSize, expected);
        CLowResCache cache(4);
        const QImage reduced = cache.Create(*cacheMan, effects, Layer(), factor);
        QCOMPARE(reduced.size(), expected);
        // The bottom-right pixel is read to show the reduction fills the whole copy up to its last
        // row and column.
        QCOMPARE(Straight(reduced).pixel(expected.width() - 1, expected.height() - 1), kBlue);
    }

    // Scale, opacity and interpolation do not count; picture, effects and factor do.
    void matching_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<float>("factor");
        QTest::addColumn<bool>("matches");
        // A layer scaled to 0.3 still finds the copy made for an unscaled layer at the same
        // factor.
        QTest::newRow("scaled") << "scale" << 0.5f << true;
        QTest::newRow("faded") << "opacity" << 0.5f << true;
        QTest::newRow("interpolated") << "interpolate" << 0.5f << true;
        QTest::newRow("other factor") << "" << 0.25f << false;
        // Negative changes the picture's content, so a copy made without it must not be found.
        QTest::newRow("negative") << "negative" << 0.5f << false;
    }
    void matching() {
        QFETCH(QString, change);
        QFETCH(float, factor);
        QFETCH(bool, matches);
        const auto other = Layer();
        if (change == "scale")
            other->SetScaleXValue(0.3f, true);
        if (change == "opacity")
            other->opacity = 10;
        if (change == "interpolate")
            other->interpolate = true;
        if (change == "negative")
            other->negative = true;
        CLowResCache cache(4);
        cache.Create(*cacheMan, effects, Layer(), 0.5f);
        QCOMPARE(cache.Find(*other, factor).has_value(), matches);
    }

    // Capacity 4: a fifth entry drops the least recently found one. Passes sweep nothing.
    void capacityDropsLeastRecentlyFound() {
        // Trace: the copies are made in the order 0.5, 0.25, 0.125, 0.0625. Finding 0.5 makes it
        // the most recent, which leaves 0.25 as the least recently found. Making 0.03125 then
        // drops 0.25 and keeps the count at four.
        CLowResCache cache(4);
        const float factors[] = {0.5f, 0.25f, 0.125f, 0.0625f};
        cache.BeginPass();
        for (float factor : factors)
            cache.Create(*cacheMan, effects, Layer(), factor);
        cache.EndPass();
        {
            cache.BeginPass();
            CLowResCacheHandle handle(&cache);
            QVERIFY(cache.Find(*Layer(), 0.5f)); // the oldest becomes the newest
        }
        // Ending the handle's pass removed nothing, unlike the resize cache, which sweeps unused
        // entries at the end of a pass.
        QCOMPARE(cache.Entries().size(), size_t(4));
        cache.Create(*cacheMan, effects, Layer(), 0.03125f);
        QCOMPARE(cache.Entries().size(), size_t(4));
        QVERIFY(!cache.Find(*Layer(), 0.25f));
        for (float kept : {0.5f, 0.125f, 0.0625f, 0.03125f})
            QVERIFY(cache.Find(*Layer(), kept));
    }

    void noCapacityKeepsNothing_data() {
        QTest::addColumn<int>("capacity");
        QTest::newRow("0") << 0;
        QTest::newRow("negative") << -3;
    }
    void noCapacityKeepsNothing() {
        QFETCH(int, capacity);
        CLowResCache cache(capacity);
        // Even with nothing stored, Create still returns the reduced copy: 1000 × 0.5 by 600 ×
        // 0.5.
        QCOMPARE(cache.Create(*cacheMan, effects, Layer(), 0.5f).size(), QSize(500, 300));
        QVERIFY(cache.Entries().empty());
    }
};

VITRELLE_TEST(TestLowResCache);
#include "tst_LowResCache.moc"
