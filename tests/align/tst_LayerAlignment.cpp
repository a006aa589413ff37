#include "common/AlignFixtures.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"

#include "align/AutoAlign.h"
#include "align/LayerAlignment.h"
#include "align/LayerPlacement.h"
#include "imaging/CacheMan.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"

#include <QTest>

using namespace alignment;

// An image layer aligned to the layers behind it, as the window does it: the
// pictures taken from the document, the alignment, the fields.
class TestLayerAlignment : public QObject {
    Q_OBJECT

    std::unique_ptr<fixtures::ScopedTmpDir> folder;
    std::shared_ptr<CCacheMan> cacheMan;
    const Scene scene{21, 200, 420};

    ImageLayerPtr Layer(const QImage& picture, int x, int y) {
        auto holder = std::make_shared<CBitmapHolder>();
        holder->CopyFrom(picture);
        ImageLayerPtr layer = CreateImageLayer(cacheMan, holder, QStringLiteral("p.png"));
        layer->x = x;
        layer->y = y;
        return layer;
    }

    LayerListPtr List(std::initializer_list<LayerPtr> layers) {
        auto list = std::make_shared<CKLayerList>(cacheMan);
        list->Canvas()->color = 0xFFFFFFFF; // opaque white, left out all the same
        for (const LayerPtr& layer : layers)
            list->layers.push_back(layer);
        return list;
    }

private Q_SLOTS:
    void init() {
        folder = std::make_unique<fixtures::ScopedTmpDir>();
        cacheMan = std::make_shared<CCacheMan>(qint64(64) << 20);
    }
    void cleanup() {
        cacheMan.reset();
        folder.reset();
    }

    // The base lies at (30, 20) on the canvas; the moving layer shows a part
    // of the scene turned and is placed anywhere: aligned, its corners land
    // on the base's pixels showing the same things.
    void alignsALayerToWhatLiesBehind() {
        const ImageLayerPtr base = Layer(scene.Picture(420, 320, PictureTransform{}), 30, 20);
        const PictureTransform toScene = Transform(-7, 1.1, 1.1, false, 80, 40);
        const ImageLayerPtr moving = Layer(scene.Picture(240, 180, toScene), 300, 200);
        const LayerListPtr list = List({base, moving});

        const auto input = PrepareLayerAlignment(*list, 2, cacheMan);
        QVERIFY(input);
        QCOMPARE(input->moving.size(), QSize(240, 180));
        QCOMPARE(input->target.size(), QSize(450, 340));  // the base alone
        QCOMPARE(qAlpha(input->target.pixel(10, 10)), 0); // no layer there: left out
        QCOMPARE(qAlpha(input->target.pixel(40, 30)), 255);

        const AutoAlignResult result = AlignPictures(input->moving, input->target);
        QCOMPARE(result.status, AutoAlignStatus::Aligned);
        ApplyPlacement(*moving, PlacementFor(*moving, result.transform));
        const PictureTransform wanted = toScene.Moved(QPointF(30, 20));
        const CornerError error = CornerErrorOf(LayerTransform(*moving), wanted, 240, 180);
        QVERIFY2(error.mean <= 0.5, qPrintable(QString::number(error.mean)));
    }

    // A negative layer is aligned as it is shown: its picture inverted.
    void aNegativeLayerIsAlignedAsShown() {
        QImage picture(4, 2, QImage::Format_ARGB32);
        picture.fill(qRgb(10, 20, 30));
        const ImageLayerPtr base = Layer(picture, 0, 0);
        const ImageLayerPtr moving = Layer(picture, 0, 0);
        moving->negative = true;
        const auto input = PrepareLayerAlignment(*List({base, moving}), 2, cacheMan);
        QVERIFY(input);
        QCOMPARE(input->moving.pixel(0, 0), qRgb(245, 235, 225));
        QCOMPARE(input->target.pixel(0, 0), qRgb(10, 20, 30));
    }

    // Nothing to align: the canvas alone behind, a fill layer, no such layer.
    void nothingToAlign_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("the back layer") << 1;
        QTest::newRow("a fill layer") << 2;
        QTest::newRow("past the front") << 3;
        QTest::newRow("the canvas") << 0;
    }
    void nothingToAlign() {
        QFETCH(int, index);
        auto fill = std::make_shared<CKLayerF>(cacheMan);
        fill->width = fill->height = 10;
        const LayerListPtr list = List({Layer(scene.Picture(40, 30, {}), 0, 0), fill});
        QVERIFY(!PrepareLayerAlignment(*list, index, cacheMan));
    }
};

VITRELLE_TEST(TestLayerAlignment);
#include "tst_LayerAlignment.moc"
