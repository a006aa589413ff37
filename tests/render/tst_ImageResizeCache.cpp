/*
 * Checks CImageResizeCache: which layers share one scaled entry, the entry's pixel size and
 * content, when an opaque picture at its own size is shared rather than redrawn, how passes drop
 * entries, and how the nearest zoom level stands in. Before each test, init makes a fresh
 * temporary folder and cache manager and registers one 8 × 4 picture in kRed under key. Layer
 * builds layers that all show that picture. cleanup releases the manager before the folder, so the
 * manager is gone before its folder is removed.
 */
#include "RenderFixtures.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"

#include "render/ApplyEffectCache.h"
#include "render/ImageResizeCache.h"

#include <QTest>

using namespace render;

namespace {

// Fully opaque, so the 8 × 4 picture counts as opaque wherever a test relies on that.
constexpr QRgb kRed = 0xFFFF0000;

} // namespace

// Scaled pictures kept between repaints: matching, sizes, content and passes.
class TestImageResizeCache : public QObject {
    Q_OBJECT

    std::unique_ptr<fixtures::ScopedTmpDir> folder;
    // Recreated for every test by init, so no entry or picture carries over from one test function
    // to the next.
    std::shared_ptr<CCacheMan> cacheMan;
    // Handed to every Create call and never reset between tests.
    CApplyEffectCache effects;
    // Key of the picture registered in init, which Layer reuses.
    QString key;

    // Each call returns a new layer object over the same picture, so two calls give distinct
    // layers that look the same until a test changes one of them.
    std::shared_ptr<CKLayerI> Layer(int x = 0, int y = 0, float scale = 1) {
        return ImageLayer(cacheMan, key, Solid(8, 4, kRed), x, y, scale);
    }

private Q_SLOTS:
    // Qt Test runs this before every test function, including each data row.
    void init() {
        folder = std::make_unique<fixtures::ScopedTmpDir>();
        cacheMan = NewCacheMan();
        key = AddPicture(*cacheMan, Solid(8, 4, kRed));
    }
    void cleanup() {
        cacheMan.reset();
        folder.reset();
    }

    // Layer b against an entry made for layer a at zoom 1.
    void matching_data() {
        // Names the single edit made to layer b; an empty string leaves b equal to a.
        QTest::addColumn<QString>("change");
        QTest::addColumn<float>("zoomB");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << "" << 1.0f << true;
        QTest::newRow("moved") << "move" << 1.0f << true;
        QTest::newRow("turned") << "turn" << 1.0f << true;
        QTest::newRow("key in other case") << "case" << 1.0f << true;
        // Same layer, but asked for at zoom 0.5 against an entry made at zoom 1.
        QTest::newRow("other zoom") << "" << 0.5f << false;
        // Scale 0.5 at zoom 2 gives the same effective factor, 0.5 × 2 = 1, as a at zoom 1, so the
        // entry still matches.
        QTest::newRow("half scale at double zoom") << "half" << 2.0f << true;
        QTest::newRow("negative") << "negative" << 1.0f << false;
        QTest::newRow("flipped") << "flip" << 1.0f << false;
        QTest::newRow("interpolated") << "interpolate" << 1.0f << false;
        QTest::newRow("opacity") << "opacity" << 1.0f << false;
        // Only the box changes by one pixel while the scale stays 1, and that alone is enough to
        // miss.
        QTest::newRow("integer width") << "width" << 1.0f << false;
    }
    // Both the entry's own Matches and the cache's Find are checked, so the two must agree for
    // every row.
    void matching() {
        QFETCH(QString, change);
        QFETCH(float, zoomB);
        QFETCH(bool, matches);
        const auto a = Layer();
        const auto b = Layer();
        if (change == "move")
            b->x = 50;
        if (change == "turn")
            b->rotation = 4500;
        if (change == "case")
            b->imageKey = key.toLower();
        if (change == "half") {
            b->SetScaleXValue(0.5f, true);
            // Width and height are set back to a's, so the row varies the scale alone.
            b->width = a->width;
            b->height = a->height;
        }
        if (change == "negative")
            b->negative = true;
        if (change == "flip")
            b->flipVertical = true;
        if (change == "interpolate")
            b->interpolate = true;
        if (change == "opacity")
            b->opacity = 99;
        if (change == "width")
            b->width += 1;
        // Create is called outside any pass, yet it still stores the entry that Entries() and Find
        // see.
        CImageResizeCache cache;
        cache.Create(*cacheMan, effects, a, 1);
        QCOMPARE(cache.Entries().front()->Matches(*b, zoomB), matches);
        QCOMPARE(cache.Find(*b, zoomB).has_value(), matches);
    }

    // ceil(W × scale × zoom) by ceil(H × scale × zoom).
    void entrySize_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<float>("scale");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<QSize>("expected");
        // 101 × 0.3 × 0.5 = 15.15 rounds up to 16, and 61 × 0.3 × 0.5 = 9.15 rounds up to 10.
        QTest::newRow("scale 0.3 at zoom 0.5") << QSize(101, 61) << 0.3f << 0.5f << QSize(16, 10);
        QTest::newRow("zoom 0.5") << QSize(100, 60) << 1.0f << 0.5f << QSize(50, 30);
        // 3 × 2.5 = 7.5 rounds up to 8, and 2 × 2.5 = 5 stays 5.
        QTest::newRow("enlarged") << QSize(3, 2) << 2.5f << 1.0f << QSize(8, 5);
    }
    void entrySize() {
        QFETCH(QSize, picture);
        QFETCH(float, scale);
        QFETCH(float, zoom);
        QFETCH(QSize, expected);
        const QImage solid = Solid(picture.width(), picture.height(), kRed);
        // The picture is registered under its own key, so its size can differ from the one init
        // added.
        const auto layer = ImageLayer(cacheMan, AddPicture(*cacheMan, solid), solid, 0, 0, scale);
        CImageResizeCache cache;
        QCOMPARE(cache.Create(*cacheMan, effects, layer, zoom).size(), expected);
    }

    // The entry carries scale, zoom and opacity: a 8 × 4 picture at scale 0.5,
    // zoom 0.5 and opacity 50 is 2 × 1 pixels of half-transparent red.
    void entryCarriesScaleZoomAndOpacity() {
        // The position (7, 9) has no effect on the entry's size: 8 × 0.5 × 0.5 = 2 and 4 × 0.5 ×
        // 0.5 = 1.
        const auto layer = Layer(7, 9, 0.5f);
        layer->opacity = 50;
        CImageResizeCache cache;
        const QImage picture = Straight(cache.Create(*cacheMan, effects, layer, 0.5f));
        QCOMPARE(picture.size(), QSize(2, 1));
        // Opacity 50 of 255 is 127.5, so an alpha of 128 within a tolerance of 1 is expected.
        QVERIFY(Near(picture.pixel(0, 0), qRgba(255, 0, 0, 128), 1));
        QVERIFY(Near(picture.pixel(1, 0), qRgba(255, 0, 0, 128), 1));
    }

    // At its own size and opacity an opaque picture is shared, not copied; a
    // translucent one is drawn premultiplied.
    void ownSizeSharesOpaquePictures_data() {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<bool>("shared");
        QTest::newRow("opaque") << kRed << true;
        QTest::newRow("translucent") << qRgba(255, 0, 0, 128) << false;
    }
    void ownSizeSharesOpaquePictures() {
        QFETCH(QRgb, colour);
        QFETCH(bool, shared);
        const QImage solid = Solid(8, 4, colour);
        const QString solidKey = AddPicture(*cacheMan, solid);
        CImageResizeCache cache;
        const QImage entry =
            cache.Create(*cacheMan, effects, ImageLayer(cacheMan, solidKey, solid), 1);
        const BitmapPtr source = cacheMan->GetImage(solidKey);
        // Comparing pixel-buffer addresses tells sharing from copying; only the opaque row may
        // point into the cache manager's own bitmap.
        QCOMPARE(entry.constBits() == source->Bits(), shared);
        // Shared or drawn, the entry comes back in the same premultiplied format.
        QCOMPARE(entry.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY(Near(Straight(entry).pixel(7, 3), colour, 1));
        // Scaled, it is drawn as always.
        const auto half = ImageLayer(cacheMan, solidKey, solid, 0, 0, 0.5f);
        // At scale 0.5 the entry is 4 × 2 and cannot be the source's buffer.
        QVERIFY(cache.Create(*cacheMan, effects, half, 1).constBits() != source->Bits());
    }

    // Layers placed at (0, 0) and (40, 12) but otherwise alike get back the very same buffer, and
    // only one entry is stored.
    void layersShowingTheSameShareOneEntry() {
        CImageResizeCache cache;
        cache.BeginPass();
        const QImage made = cache.Create(*cacheMan, effects, Layer(0, 0), 1);
        const auto found = cache.Find(*Layer(40, 12), 1);
        QVERIFY(found);
        QCOMPARE(found->constBits(), made.constBits());
        QCOMPARE(cache.Entries().size(), size_t(1));
    }

    // Changing only the opacity makes a new entry; the old one goes at the pass's end.
    void passKeepsOnlyWhatItUsed() {
        // Trace: pass one makes the opacity-100 entry. Pass two adds the opacity-40 entry, giving
        // two. When the handle goes out of scope, the pass ends and only the entry used in that
        // pass survives.
        CImageResizeCache cache;
        const auto before = Layer();
        cache.BeginPass();
        cache.Create(*cacheMan, effects, before, 1);
        cache.EndPass();
        const auto after = Layer();
        after->opacity = 40;
        {
            cache.BeginPass();
            // The handle's lifetime bounds the pass: once the block closes, InPass is false
            // without an explicit EndPass.
            CImageResizeCacheHandle handle(&cache);
            QVERIFY(!cache.Find(*after, 1));
            cache.Create(*cacheMan, effects, after, 1);
            QCOMPARE(cache.Entries().size(), size_t(2));
            QVERIFY(cache.InPass());
        }
        QVERIFY(!cache.InPass());
        QCOMPARE(cache.Entries().size(), size_t(1));
        QVERIFY(cache.Find(*after, 1));
        QVERIFY(!cache.Find(*before, 1));
    }

    // Scale 0 gives an empty picture, and that empty result is still cached: Find returns an
    // engaged optional holding a null image, which differs from not finding anything.
    void entryWithoutPictureIsKept() {
        const auto layer = Layer();
        layer->scaleX = 0;
        CImageResizeCache cache;
        QVERIFY(cache.Create(*cacheMan, effects, layer, 1).isNull());
        const auto found = cache.Find(*layer, 1);
        QVERIFY(found);
        QVERIFY(found->isNull());
    }

    // Clear both empties the entries and leaves the pass, even when called in the middle of one.
    void clearEmptiesAndEndsThePass() {
        CImageResizeCache cache;
        cache.BeginPass();
        cache.Create(*cacheMan, effects, Layer(), 1);
        cache.Clear();
        QVERIFY(cache.Entries().empty());
        QVERIFY(!cache.InPass());
    }

    // While a new zoom level is made, the level nearest to it stands in, and
    // only one showing the layer the same way.
    void nearestLevelStandsIn_data() {
        QTest::addColumn<float>("wanted");
        QTest::addColumn<QString>("change");
        QTest::addColumn<float>("expected"); // 0: none
        // 0.4 is 0.1 from 0.5 but 0.15 from 0.25, so the finer level wins.
        QTest::newRow("nearer the finer") << 0.4f << "" << 0.5f;
        // 0.26 is 0.01 from 0.25, so the coarser level wins.
        QTest::newRow("nearer the coarser") << 0.26f << "" << 0.25f;
        QTest::newRow("above both") << 2.0f << "" << 0.5f;
        // Asking for 0.5 itself skips the 0.5 entry and returns the other level, 0.25.
        QTest::newRow("the level itself is not another") << 0.5f << "" << 0.25f;
        // An expected value of 0 means FindNearest must return nothing, because no stored level
        // shows the layer this way.
        QTest::newRow("other opacity") << 0.4f << "opacity" << 0.0f;
        QTest::newRow("other scale") << 0.4f << "scale" << 0.0f;
        QTest::newRow("negative") << 0.4f << "negative" << 0.0f;
        QTest::newRow("moved: the same look") << 0.4f << "move" << 0.5f;
    }
    void nearestLevelStandsIn() {
        QFETCH(float, wanted);
        QFETCH(QString, change);
        QFETCH(float, expected);
        CImageResizeCache cache;
        // Both levels are made outside a pass, so neither counts as used until FindNearest returns
        // one.
        cache.Create(*cacheMan, effects, Layer(), 0.25f);
        cache.Create(*cacheMan, effects, Layer(), 0.5f);
        const auto asked = Layer();
        if (change == "opacity")
            asked->opacity = 50;
        if (change == "scale")
            asked->SetScaleXValue(0.5f, true);
        if (change == "negative")
            asked->negative = true;
        if (change == "move")
            asked->x = 30;
        cache.BeginPass();
        const auto nearest = cache.FindNearest(*asked, wanted);
        if (expected == 0) {
            QVERIFY(!nearest);
            return;
        }
        QVERIFY(nearest);
        QCOMPARE(nearest->zoom, expected);
        // Of the two levels, only the one FindNearest returned during this pass survives EndPass.
        cache.EndPass(); // the level standing in stays for the next pass
        QCOMPARE(cache.Entries().size(), size_t(1));
        QCOMPARE(cache.Entries().front()->zoom, expected);
    }

    // A picture made elsewhere is found as the one Create would have made.
    void insertedPictureIsFound() {
        // The same layer is drawn twice, once through Create and once through the free
        // MakeResizedPicture with LayerLook, and the two results must be equal.
        const auto layer = Layer(0, 0, 0.5f);
        CImageResizeCache made;
        const QImage picture = made.Create(*cacheMan, effects, layer, 0.5f);
        const QImage elsewhere =
            MakeResizedPicture(cacheMan->GetImage(key)->Bitmap(), 0.5f, LayerLook(*layer));
        QCOMPARE(elsewhere, picture);
        CImageResizeCache cache;
        // Insert stores a picture made outside the cache. A differently placed layer with the same
        // look then finds it at the same zoom.
        cache.Insert(layer, 0.5f, elsewhere);
        cache.BeginPass();
        const auto found = cache.Find(*Layer(9, 9, 0.5f), 0.5f);
        QVERIFY(found);
        QCOMPARE(*found, picture);
    }
};

// Registers the class with the test registry so the test runner includes it.
VITRELLE_TEST(TestImageResizeCache);
#include "tst_ImageResizeCache.moc"
