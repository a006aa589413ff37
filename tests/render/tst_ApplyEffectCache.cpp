/*
 * Tests CApplyEffectCache, which gives the picture a layer should show. With no effect set, that
 * is the stored bitmap itself. With a negative, a flip or a half turn, it is a transformed copy
 * kept as an entry. Each test stores the 2 × 2 Quad picture in init and builds layers on its key.
 * Expected pixels come from the hand-made Negated and Mirrored helpers. Entries carry a used flag:
 * BeginPass clears it and GetPicture sets it. EndPass, or a CApplyEffectCacheHandle going out of
 * scope, ends the pass and drops unused entries when removal is asked for.
 */
#include "RenderFixtures.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"

#include "render/ApplyEffectCache.h"

#include <QTest>

using namespace render;

namespace {

// Colours are 0xAARRGGBB; kHalfWhite has alpha 0x80 = 128, so the variants are also checked on a
// partly transparent pixel.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kHalfWhite = 0x80FFFFFF;

// 2 × 2: red, green / blue, half-transparent white.
QImage Quad() {
    return Pixels(2, 2, {kRed, kGreen, kBlue, kHalfWhite});
}

QImage Negated(const QImage& picture) {
    // Works on a copy and inverts each colour channel while keeping alpha: kRed 0xFFFF0000 becomes
    // 0xFF00FFFF.
    QImage negative = picture;
    for (int y = 0; y < negative.height(); ++y) {
        for (int x = 0; x < negative.width(); ++x) {
            const QRgb p = negative.pixel(x, y);
            negative.setPixel(x, y,
                              qRgba(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p), qAlpha(p)));
        }
    }
    return negative;
}

// The picture mirrored by hand: pixel (x, y) taken from its mirrored place.
QImage Mirrored(const QImage& picture, bool leftRight, bool topBottom) {
    // Reads from the untouched original and writes into the copy, so no pixel is read after being
    // overwritten; on Quad with leftRight, (0, 0) takes (1, 0) and red becomes green.
    QImage mirrored = picture;
    const int w = picture.width();
    const int h = picture.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            mirrored.setPixel(x, y,
                              picture.pixel(leftRight ? w - 1 - x : x, topBottom ? h - 1 - y : y));
    }
    return mirrored;
}

bool SamePixels(const QImage& a, const QImage& b, int tolerance) {
    // Both sides pass through Straight before comparing, a size difference fails at once, and each
    // pixel pair is judged by Near with the given tolerance.
    const QImage sa = Straight(a);
    const QImage sb = Straight(b);
    if (sa.size() != sb.size())
        return false;
    for (int y = 0; y < sa.height(); ++y) {
        for (int x = 0; x < sa.width(); ++x) {
            if (!Near(sa.pixel(x, y), sb.pixel(x, y), tolerance))
                return false;
        }
    }
    return true;
}

} // namespace

// Negative and mirrored variants: which layers need one, sharing, and passes.
class TestApplyEffectCache : public QObject {
    Q_OBJECT

    std::unique_ptr<fixtures::ScopedTmpDir> folder;
    // Rebuilt by init for every test function, so no test sees another's stored pictures; key
    // names the Quad picture stored there.
    std::shared_ptr<CCacheMan> cacheMan;
    QString key;

    // Each call makes a new layer on the same key, so several layers can share one stored picture.
    std::shared_ptr<CKLayerI> Layer() { return ImageLayer(cacheMan, key, Quad()); }

private Q_SLOTS:
    void init() {
        folder = std::make_unique<fixtures::ScopedTmpDir>();
        cacheMan = NewCacheMan();
        key = AddPicture(*cacheMan, Quad());
    }
    void cleanup() {
        cacheMan.reset();
        folder.reset();
    }

    void plainLayerGetsTheStoredPictureItself() {
        CApplyEffectCache cache;
        const QImage picture = cache.GetPicture(*cacheMan, Layer());
        // Comparing constBits checks identity, not equal pixels: a layer with no effect must get
        // the very bitmap the cache manager holds, and no entry is made.
        QCOMPARE(picture.constBits(), cacheMan->GetImage(key)->Bitmap().constBits());
        QVERIFY(cache.Entries().empty());
    }

    // Stored flips, negative and rotation against the variant they give.
    void variants_data() {
        QTest::addColumn<bool>("negative");
        QTest::addColumn<bool>("flipV");
        QTest::addColumn<bool>("flipH");
        QTest::addColumn<float>("rotation");
        QTest::addColumn<bool>("leftRight");
        QTest::addColumn<bool>("topBottom");
        // Rotation is in hundredths of a degree; a vertical flip mirrors top to bottom and a
        // horizontal flip mirrors left to right.
        QTest::newRow("negative") << true << false << false << 0.0f << false << false;
        QTest::newRow("vertical flip") << false << true << false << 0.0f << false << true;
        QTest::newRow("horizontal flip") << false << false << true << 0.0f << true << false;
        QTest::newRow("both flips") << false << true << true << 0.0f << true << true;
        // A half turn mirrors both ways; with a vertical flip added the two vertical mirrorings
        // cancel, leaving only left-right.
        QTest::newRow("half turn") << false << false << false << 18000.0f << true << true;
        QTest::newRow("vertical flip and half turn")
            << false << true << false << 18000.0f << true << false;
        QTest::newRow("negative, flipped") << true << true << false << 0.0f << false << true;
    }
    void variants() {
        QFETCH(bool, negative);
        QFETCH(bool, flipV);
        QFETCH(bool, flipH);
        QFETCH(float, rotation);
        QFETCH(bool, leftRight);
        QFETCH(bool, topBottom);
        const auto layer = Layer();
        layer->negative = negative;
        layer->flipVertical = flipV;
        layer->flipHorizontal = flipH;
        layer->rotation = rotation;
        CApplyEffectCache cache;
        // The pass is opened first so that the entry made by GetPicture can be checked as used.
        cache.BeginPass();
        const QImage picture = cache.GetPicture(*cacheMan, layer);
        const QImage source = negative ? Negated(Quad()) : Quad();
        QVERIFY(SamePixels(picture, Mirrored(source, leftRight, topBottom), 1));
        // A negative combined with a flip still gives one entry, not one per effect.
        QCOMPARE(cache.Entries().size(), size_t(1));
        QVERIFY(cache.Entries().front()->used);
    }

    void sameWayOfShowingSharesOneEntry() {
        const auto negative = Layer();
        negative->negative = true;
        // The lowercased key, another position and a full turn must all still map to the negative
        // entry: the count stays 1 and third shares second's bits, while the plain first layer
        // gets other bits.
        const auto otherCase = ImageLayer(cacheMan, key.toLower(), Quad(), 30, 40);
        otherCase->negative = true;
        otherCase->rotation = 36000; // a full turn needs no other variant
        CApplyEffectCache cache;
        const QImage first = cache.GetPicture(*cacheMan, Layer());
        const QImage second = cache.GetPicture(*cacheMan, negative);
        const QImage third = cache.GetPicture(*cacheMan, otherCase);
        QCOMPARE(cache.Entries().size(), size_t(1));
        QCOMPARE(third.constBits(), second.constBits());
        QVERIFY(first.constBits() != second.constBits());
    }

    void passDropsWhatItDidNotUse_data() {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("throughHandle");
        QTest::newRow("end with removal") << true << false;
        QTest::newRow("end keeping") << false << false;
        QTest::newRow("handle with removal") << true << true;
        QTest::newRow("handle keeping") << false << true;
    }
    void passDropsWhatItDidNotUse() {
        QFETCH(bool, remove);
        QFETCH(bool, throughHandle);
        const auto negative = Layer();
        negative->negative = true;
        const auto flipped = Layer();
        flipped->flipHorizontal = true;
        CApplyEffectCache cache;
        // Both variants are made outside any pass, so the negative one sits at the front and the
        // flipped one at the back.
        cache.GetPicture(*cacheMan, negative);
        cache.GetPicture(*cacheMan, flipped);
        cache.BeginPass();
        QVERIFY(cache.InPass());
        QVERIFY(!cache.Entries().front()->used);
        // Only the flipped variant is asked for inside the pass, so it alone is marked used and
        // the negative entry is what a removing end drops.
        const QImage kept = cache.GetPicture(*cacheMan, flipped);
        if (throughHandle) {
            // The handle ends the pass when it leaves scope at the closing brace; its second
            // argument is true for keeping, hence !remove.
            CApplyEffectCacheHandle handle(&cache, !remove);
        } else {
            cache.EndPass(remove);
        }
        QVERIFY(!cache.InPass());
        QCOMPARE(cache.Entries().size(), size_t(remove ? 1 : 2));
        // Either way the back entry is the flipped picture handed out during the pass.
        QCOMPARE(cache.Entries().back()->picture.constBits(), kept.constBits());
    }

    void unobtainablePictureGivesNothing() {
        // A key that was never stored gives a null image with or without an effect, and the failed
        // lookup leaves no entry behind.
        const auto lost = ImageLayer(cacheMan, "TMP09999", Quad());
        lost->negative = true;
        CApplyEffectCache cache;
        QVERIFY(cache.GetPicture(*cacheMan, lost).isNull());
        lost->negative = false;
        QVERIFY(cache.GetPicture(*cacheMan, lost).isNull());
        QVERIFY(cache.Entries().empty());
    }
};

VITRELLE_TEST(TestApplyEffectCache);
#include "tst_ApplyEffectCache.moc"
