#include "common/TestRegistry.h"
#include "compare/CompareSources.h"
#include "compare/ImageDiff.h"
#include "render/RenderFixtures.h"

#include <QTest>

using namespace render;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;

} // namespace

class TestCompareSources : public QObject {
    Q_OBJECT

    std::shared_ptr<CCacheMan> cacheMan;

    // Canvas white, 1 red fill (0, 0, 2, 2), 2 hidden blue fill over all of
    // it, 3 a green picture (2, 0, 2, 2) at 50 % opacity, 4 a fill in front.
    LayerListPtr Stack() {
        const QImage green = Solid(2, 2, kGreen);
        const auto picture = ImageLayer(cacheMan, AddPicture(*cacheMan, green), green, 2, 0);
        picture->opacity = 50;
        const auto hidden = FillLayer(QRect(0, 0, 4, 2), kBlue);
        hidden->hidden = true;
        auto list = List(cacheMan, kWhite,
                         {FillLayer(QRect(0, 0, 2, 2), kRed), hidden, picture,
                          FillLayer(QRect(0, 0, 1, 1), kBlue)});
        list->selection = {3};
        return list;
    }

private Q_SLOTS:
    void init() { cacheMan = NewCacheMan(); }
    void cleanup() { cacheMan.reset(); }

    // B: what lies behind the layer, hidden layers left out; A: B with the
    // layer at full opacity. Nothing in front of the layer counts.
    void bothSides() {
        const LayerListPtr list = Stack();
        const QRect all(0, 0, 4, 2);
        const QImage behind =
            RenderCompareSource(*list, 3, CompareSide::Behind, all, 1, cacheMan, nullptr);
        const QImage with =
            RenderCompareSource(*list, 3, CompareSide::WithLayer, all, 1, cacheMan, nullptr);
        QCOMPARE(behind.format(), QImage::Format_ARGB32);
        QCOMPARE(behind.size(), QSize(4, 2));
        QCOMPARE(behind.pixel(0, 0), kRed);
        QCOMPARE(behind.pixel(3, 1), kWhite);
        QCOMPARE(with.pixel(0, 0), kRed);
        QCOMPARE(with.pixel(3, 1), kGreen);
        // Exactly the layer's pixels differ.
        QCOMPARE(DiffImages(behind, with, {}).differing, qint64(4));
        // The project is as it was.
        QCOMPARE(std::static_pointer_cast<CKLayerI>(list->layers[3])->opacity, 50.0f);
        QVERIFY(list->layers[2]->hidden);
    }

    // A hidden layer compared is still drawn in A.
    void hiddenLayerIsComparedAll() {
        const LayerListPtr list = Stack();
        list->layers[3]->hidden = true;
        const QImage with = RenderCompareSource(*list, 3, CompareSide::WithLayer, QRect(0, 0, 4, 2),
                                                1, cacheMan, nullptr);
        QCOMPARE(with.pixel(3, 1), kGreen);
    }

    // The sides keep the project's canvas size though they hold fewer layers.
    void canvasKeepsItsSize() {
        const LayerListPtr list = Stack();
        const LayerListPtr behind = CompareSourceList(*list, 1, CompareSide::Behind);
        QVERIFY(behind);
        QCOMPARE(behind->Count(), 1);
        QCOMPARE(behind->GetCanvasSize(), QSize(4, 2));
        QVERIFY(list->Canvas()->autoSize);
        const LayerListPtr with = CompareSourceList(*list, 3, CompareSide::WithLayer);
        QCOMPARE(with->Count(), 3); // canvas, red, green: the hidden blue is left out
        for (const LayerPtr& layer : with->layers)
            QVERIFY(layer->renderMark && !layer->hidden);
    }

    // A part of the canvas at a zoom: (1, 0, 3, 2) at 2 is 6 x 4 pixels;
    // beyond the canvas stays transparent.
    void areaAndZoom() {
        const LayerListPtr list = Stack();
        const QImage part = RenderCompareSource(*list, 3, CompareSide::WithLayer, QRect(1, 0, 4, 2),
                                                2, cacheMan, nullptr);
        QCOMPARE(part.size(), QSize(8, 4));
        QCOMPARE(part.pixel(0, 0), kRed);
        QCOMPARE(part.pixel(1, 3), kRed);
        QCOMPARE(part.pixel(2, 0), kGreen);
        QCOMPARE(part.pixel(5, 3), kGreen);
        QCOMPARE(qAlpha(part.pixel(7, 0)), 0);
    }

    void whichLayersCompare_data() {
        QTest::addColumn<std::vector<uint32_t>>("selection");
        QTest::addColumn<int>("index"); // -1: none
        QTest::newRow("one fill") << std::vector<uint32_t>{1} << 1;
        QTest::newRow("the front-most selected") << std::vector<uint32_t>{3, 4, 1} << 4;
        QTest::newRow("the canvas alone") << std::vector<uint32_t>{0} << -1;
        QTest::newRow("nothing") << std::vector<uint32_t>{} << -1;
        QTest::newRow("past the layers") << std::vector<uint32_t>{9} << -1;
    }
    void whichLayersCompare() {
        QFETCH(std::vector<uint32_t>, selection);
        QFETCH(int, index);
        const LayerListPtr list = Stack();
        list->selection = selection;
        const std::optional<int> found = CompareLayerIndex(*list);
        QCOMPARE(found.value_or(-1), index);
    }

    void canvasCannotBeCompared() {
        const LayerListPtr list = Stack();
        QVERIFY(!CanCompareLayer(*list, 0));
        QVERIFY(!CompareSourceList(*list, 0, CompareSide::Behind));
        QVERIFY(RenderCompareSource(*list, 7, CompareSide::Behind, QRect(0, 0, 2, 2), 1, cacheMan,
                                    nullptr)
                    .isNull());
        QVERIFY(RenderListArea(*list, QRect(), 1, cacheMan, nullptr).isNull());
    }
};

VITRELLE_TEST(TestCompareSources);
#include "tst_CompareSources.moc"
