#include "common/TestRegistry.h"
#include "compare/CompareCount.h"
#include "compare/CompareSources.h"
#include "render/RenderFixtures.h"

#include <QTest>

using namespace render;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFE02020;
constexpr QRgb kBlue = 0x802040C0;

// A picture with a different colour in every pixel, so that a turn, a flip
// or a shift shows.
QImage Gradient(int width, int height, quint8 seed) {
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             qRgba((x * 37 + seed) & 255, (y * 53) & 255, (x * y + seed) & 255,
                                   200 + (x + y) % 56));
    }
    return picture;
}

} // namespace

// The count of the compare views, made on a worker from what was taken on
// the interface thread, must be the count of the sides the compositor draws.
class TestCompareCount : public QObject {
    Q_OBJECT

    std::shared_ptr<CCacheMan> cacheMan;

    // Canvas white; 1 a picture scaled and turned; 2 a red ellipse; 3 a hidden
    // fill; 4 the compared picture, negative, flipped, turned, at 60 %; 5 a
    // fill in front, which no side shows.
    LayerListPtr Stack() {
        const QImage back = Gradient(30, 20, 7);
        const auto first = ImageLayer(cacheMan, AddPicture(*cacheMan, back), back, 3, 2, 1.5f);
        first->rotation = 1250;
        first->interpolate = true;
        const QImage front = Gradient(24, 18, 91);
        const auto compared = ImageLayer(cacheMan, AddPicture(*cacheMan, front), front, 10, 6);
        compared->negative = true;
        compared->flipHorizontal = true;
        compared->rotation = -3000;
        compared->opacity = 60;
        const auto hidden = FillLayer(QRect(0, 0, 40, 30), kRed);
        hidden->hidden = true;
        auto list = List(cacheMan, kWhite,
                         {first, FillLayer(QRect(5, 5, 20, 12), kRed, true), hidden, compared,
                          FillLayer(QRect(0, 0, 8, 8), kBlue)});
        list->Canvas()->autoSize = false;
        list->Canvas()->fixedWidth = 44;
        list->Canvas()->fixedHeight = 32;
        list->selection = {4};
        return list;
    }

    CCompareCountWork Work(const CKLayerList& list, const CDiffOptions& options = {}) {
        cacheMan->FinishWrites(); // no store file is still being written
        CountWorkState state = CountWorkState::Impossible;
        const std::optional<CCompareCountWork> work =
            TakeCountWork(list, 4, options, *cacheMan, state);
        if (state != CountWorkState::Ready || !work)
            qFatal("no work taken");
        return *work;
    }

private Q_SLOTS:
    void init() { cacheMan = NewCacheMan(); }
    void cleanup() { cacheMan.reset(); }

    // Both sides drawn from the pictures held and from their store files
    // alone are the compositor's, pixel for pixel, and so is the count.
    void sidesAndCountAreTheCompositors_data() {
        QTest::addColumn<bool>("fromStoreFiles");
        QTest::addColumn<bool>("ignoreAntialiasing");
        QTest::newRow("pictures held") << false << false;
        QTest::newRow("store files") << true << false;
        QTest::newRow("anti-aliasing ignored") << false << true;
    }
    void sidesAndCountAreTheCompositors() {
        QFETCH(bool, fromStoreFiles);
        QFETCH(bool, ignoreAntialiasing);
        const LayerListPtr list = Stack();
        const QRect canvas(QPoint(0, 0), list->GetCanvasSize());
        const QImage behind =
            RenderCompareSource(*list, 4, CompareSide::Behind, canvas, 1, cacheMan, nullptr);
        const QImage with =
            RenderCompareSource(*list, 4, CompareSide::WithLayer, canvas, 1, cacheMan, nullptr);
        cacheMan->FinishWrites();
        if (fromStoreFiles) {
            for (const QString& key : cacheMan->CachedKeys())
                cacheMan->Release(key);
        }
        CDiffOptions options;
        options.threshold = 0.05;
        options.ignoreAntialiasing = ignoreAntialiasing;
        const CCompareCountWork work = Work(*list, options);
        for (const CCompareCountWork::Picture& picture : work.pictures)
            QCOMPARE(picture.held.isNull(), fromStoreFiles);
        QCOMPARE(DrawCountSide(work, *work.behind), behind);
        QCOMPARE(DrawCountSide(work, *work.withLayer), with);
        const std::optional<CDiffResult> counted = CountDifferences(work);
        QVERIFY(counted);
        const CDiffResult expected = DiffImages(behind, with, options);
        QVERIFY(expected.differing > 0);
        QCOMPARE(counted->differing, expected.differing);
        QCOMPARE(counted->antialiased, expected.antialiased);
        QCOMPARE(counted->largest, expected.largest);
        QCOMPARE(counted->size, expected.size);
    }

    // The work holds no cache manager, so a worker never ends one's life.
    void workHoldsNoCacheManager() {
        const CCompareCountWork work = Work(*Stack());
        for (const LayerListPtr& side : {work.behind, work.withLayer}) {
            QVERIFY(!side->cacheMan);
            for (const LayerPtr& layer : side->layers)
                QVERIFY(!layer->cacheMan);
        }
        QCOMPARE(int(work.pictures.size()), 2);
    }

    // Cancelled work draws nothing and counts nothing.
    void cancelledWorkStops() {
        const CCompareCountWork work = Work(*Stack());
        work.cancelled->store(true);
        QVERIFY(DrawCountSide(work, *work.behind).isNull());
        QVERIFY(!CountDifferences(work));
    }

    void canvasCannotBeCounted() {
        const LayerListPtr list = Stack();
        CountWorkState state = CountWorkState::Ready;
        QVERIFY(!TakeCountWork(*list, 0, {}, *cacheMan, state));
        QCOMPARE(state, CountWorkState::Impossible);
    }
};

VITRELLE_TEST(TestCompareCount);
#include "tst_CompareCount.moc"
