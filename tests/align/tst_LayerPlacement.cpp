/*
 * Tests the bridge between a PictureTransform and an image layer's fields. LayerTransform must
 * match where the compositor's matrix puts each picture point. PlacementFor followed by
 * ApplyPlacement must turn a transform into fields whose corners land near it. A full render must
 * show a marked pixel where the transform says. The helpers build a bare CKLayerI for a fixed 101
 * × 61 picture, redo the compositor's mapping by hand, and find a bright mark in a composite by
 * its brightness centroid. Flip and turn choices, exact scales under a pure move, and non-finite
 * or zero-scale transforms are checked in their own cases.
 */
#include "common/AlignFixtures.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"

#include "align/LayerPlacement.h"
#include "imaging/CacheMan.h"
#include "model/KLayerC.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"
#include "render/Compositor.h"

#include <QTest>

using namespace alignment;

// Lets ImageLayerPlacement be a QTest data column and be compared with QCOMPARE.
Q_DECLARE_METATYPE(ImageLayerPlacement)

namespace {

// Odd sizes give the picture a centre pixel. Its last pixel is (100, 60), the corner point used in
// the checks below.
constexpr int pictureWidth = 101;
constexpr int pictureHeight = 61;

// Only the natural size and the placement fields are set, with no cache manager and no picture.
// That is enough for the transform cases, which never render this layer.
CKLayerI Layer(const ImageLayerPlacement& placement) {
    CKLayerI layer(nullptr);
    layer.naturalWidth = pictureWidth;
    layer.naturalHeight = pictureHeight;
    ApplyPlacement(layer, placement);
    return layer;
}

// Rotation is in hundredths of a degree: the rows use 3000 for 30° and 18000 for a half turn.
ImageLayerPlacement Fields(int x, int y, float sx, float sy, float rotation, bool flipH = false,
                           bool flipV = false) {
    return {x, y, sx, sy, rotation, flipH, flipV};
}

// Where the compositor draws a picture point: the folded turn and flips of
// the layer, the flips made on the picture, then the layer's matrix.
QPointF CompositorLands(const CKLayerI& layer, QPointF u) {
    // Angle and flips come from GetEffectiveRotation rather than from the raw fields. A turn near
    // a half turn (the 17950 row, 179.5°) is folded into flips, and the raw fields would then
    // differ from what is drawn.
    float angle = 0;
    bool flipV = false, flipH = false;
    layer.GetEffectiveRotation(angle, flipV, flipH);
    // A flip mirrors within pixel indices: column u becomes naturalWidth − 1 − u, so with width
    // 101, column 0 becomes 100 and column 37 becomes 63.
    const QPointF source(flipH ? layer.naturalWidth - 1 - u.x() : u.x(),
                         flipV ? layer.naturalHeight - 1 - u.y() : u.y());
    // The matrix takes the raw position and scales but the folded angle in degrees. Its flag only
    // says whether the layer's own rotation field is non-zero.
    const QTransform matrix = ImageLayerMatrix(float(layer.x), float(layer.y), layer.naturalWidth,
                                               layer.naturalHeight, layer.scaleX, layer.scaleY,
                                               layer.rotation != 0, DegreesFromHundredths(angle));
    return matrix.map(source);
}

// A black picture with a white 3 × 3 block whose centre is the picture point
// one pixel in from the corner.
QImage Mark(QPoint centre) {
    QImage picture(pictureWidth, pictureHeight, QImage::Format_ARGB32);
    picture.fill(qRgb(0, 0, 0));
    // The block is symmetric about centre, so its brightness centroid falls exactly on that pixel
    // before any transform.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            picture.setPixel(centre + QPoint(dx, dy), qRgb(255, 255, 255));
    }
    return picture;
}

// The centre of the composite's brightness.
QPointF BrightCentre(const QImage& composite) {
    QPointF sum;
    double weight = 0;
    for (int j = 0; j < composite.height(); ++j) {
        for (int i = 0; i < composite.width(); ++i) {
            // Each pixel is weighted by its grey level times its alpha as a fraction. Transparent
            // pixels add nothing, however bright their colour.
            const double w = qGray(composite.pixel(i, j)) * qAlpha(composite.pixel(i, j)) / 255.0;
            sum += w * QPointF(i, j);
            weight += w;
        }
    }
    // With no bright pixel, (-1, -1) is returned instead of dividing by zero, and the caller's
    // distance check then fails.
    return weight > 0 ? sum / weight : QPointF(-1, -1);
}

} // namespace

class TestLayerPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The transform of a layer is where the compositor's matrix takes its
    // picture's points, folded half turns and flips included.
    void layerTransformIsTheCompositors_data() {
        QTest::addColumn<ImageLayerPlacement>("placement");
        // Rows cover plain moves, scales per axis, turns both ways, a turn half a degree short of
        // a half turn, a half turn, and each combination of flips.
        QTest::newRow("natural") << Fields(0, 0, 1, 1, 0);
        QTest::newRow("moved, scaled per axis") << Fields(-7, 12, 2.5f, 0.5f, 0);
        QTest::newRow("turned") << Fields(3, 4, 1.3f, 1.3f, 3000);
        QTest::newRow("turned back") << Fields(3, 4, 1, 2, -4500);
        QTest::newRow("near a half turn, folded into flips") << Fields(10, 10, 1.5f, 1, 17950);
        QTest::newRow("half turn") << Fields(0, 0, 1, 1, 18000);
        QTest::newRow("mirrored") << Fields(5, 5, 1, 1, 0, true);
        QTest::newRow("flipped vertically and turned") << Fields(5, 5, 2, 3, 9000, false, true);
        QTest::newRow("both flips and turned") << Fields(-2, 8, 0.7f, 0.9f, 1000, true, true);
    }
    void layerTransformIsTheCompositors() {
        QFETCH(ImageLayerPlacement, placement);
        const CKLayerI layer = Layer(placement);
        const PictureTransform transform = LayerTransform(layer);
        // The four corners plus an inner point off both axes of symmetry, so a mapping that swaps
        // corners cannot pass by symmetry alone.
        for (const QPointF u :
             {QPointF(0, 0), QPointF(100, 0), QPointF(100, 60), QPointF(0, 60), QPointF(37, 21)})
            QVERIFY2(Distance(transform.Map(u), CompositorLands(layer, u)) < 1e-3,
                     qPrintable(QStringLiteral("(%1, %2)").arg(u.x()).arg(u.y())));
    }

    // A transform becomes the layer's fields: its picture's corners land
    // within the half pixel of a whole-pixel position of where the transform
    // puts them, or exactly where it can.
    void placementLandsTheCorners_data() {
        QTest::addColumn<ImageLayerPlacement>("before");
        QTest::addColumn<PictureTransform>("transform");
        QTest::addColumn<bool>("exact");
        // exact marks the transforms that whole-pixel fields can reproduce: a whole-pixel move, a
        // doubling with offset 9.5 on both axes, and a half turn with whole offsets.
        QTest::newRow("whole-pixel move")
            << Fields(0, 0, 1, 1, 0) << Transform(0, 1, 1, false, 10, -20) << true;
        QTest::newRow("turn and scale per axis")
            << Fields(0, 0, 1, 1, 0) << Transform(33.3, 1.7, 0.6, false, 40.2, -3.9) << false;
        QTest::newRow("doubled about a whole pixel")
            << Fields(0, 0, 1, 1, 0) << Transform(0, 2, 2, false, 9.5, 9.5) << true;
        QTest::newRow("mirrored") << Fields(0, 0, 1, 1, 0)
                                  << Transform(12, 1.25, 1.25, true, 300.3, 20.7) << false;
        QTest::newRow("onto a layer flipped vertically")
            << Fields(4, 4, 1, 1, 0, false, true) << Transform(350, 0.8, 1.1, true, 8, 90) << false;
        QTest::newRow("half turn")
            << Fields(0, 0, 1, 1, 0) << Transform(180, 1, 1, false, 100, 60) << true;
        QTest::newRow("onto a layer with both flips")
            << Fields(0, 0, 1, 1, 0, true, true) << Transform(5, 3, 3, false, -40, 10.25) << false;
    }
    void placementLandsTheCorners() {
        QFETCH(ImageLayerPlacement, before);
        QFETCH(PictureTransform, transform);
        QFETCH(bool, exact);
        CKLayerI layer = Layer(before);
        ApplyPlacement(layer, PlacementFor(layer, transform));
        const CornerError error =
            CornerErrorOf(LayerTransform(layer), transform, pictureWidth, pictureHeight);
        // Exact rows must land within 1e-3. The others may be off by half a pixel on average and
        // 0.75 at the worst corner, because x and y are whole numbers.
        QVERIFY2(error.mean <= (exact ? 1e-3 : 0.5), qPrintable(QString::number(error.mean)));
        QVERIFY2(error.largest <= (exact ? 1e-3 : 0.75),
                 qPrintable(QString::number(error.largest)));
        // Rotation must come back within [0, 36000) hundredths. Width and height must follow from
        // the natural size times each scale through SizeFromScale.
        QVERIFY(layer.rotation >= 0 && layer.rotation < 36000);
        QCOMPARE(layer.width, SizeFromScale(pictureWidth * layer.scaleX));
        QCOMPARE(layer.height, SizeFromScale(pictureHeight * layer.scaleY));
    }

    // A move by half a pixel on both axes keeps the scales, so every corner
    // lands the half pixel off on both axes, and no further.
    void aHalfPixelMoveRoundsThePosition() {
        CKLayerI layer = Layer(Fields(0, 0, 1, 1, 0));
        // Offsets of 10.5 and 3.5 cannot be held by whole x and y. With the scales kept at 1,
        // every corner is 0.5 off on each axis, a distance of √(0.5² + 0.5²) = √0.5 ≈ 0.707.
        const PictureTransform transform = Transform(0, 1, 1, false, 10.5, 3.5);
        ApplyPlacement(layer, PlacementFor(layer, transform));
        QCOMPARE(layer.scaleX, 1.0f);
        const CornerError error =
            CornerErrorOf(LayerTransform(layer), transform, pictureWidth, pictureHeight);
        QVERIFY(std::fabs(error.largest - std::sqrt(0.5)) < 1e-6);
    }

    // Flips: the layer's own pair is kept when it fits; a mirror needed
    // becomes a horizontal flip.
    void flipsAndTurnsAsAUserWouldSetThem_data() {
        QTest::addColumn<ImageLayerPlacement>("before");
        QTest::addColumn<PictureTransform>("transform");
        QTest::addColumn<float>("rotation");
        QTest::addColumn<bool>("flipH");
        QTest::addColumn<bool>("flipV");
        // Expected rotations in hundredths. A mirror with a 30° turn becomes a horizontal flip and
        // keeps 3000. With a vertical flip already set, it becomes 30 + 180 = 210° (21000), since
        // a vertical flip equals a horizontal flip plus a half turn. Both flips with a 10° turn
        // give 190° (19000), since both flips together equal a half turn.
        QTest::newRow("half turn stays a turn")
            << Fields(0, 0, 1, 1, 0) << Transform(180, 1, 1, false, 0, 0) << 18000.0f << false
            << false;
        QTest::newRow("mirror becomes the horizontal flip")
            << Fields(0, 0, 1, 1, 0) << Transform(30, 1, 1, true, 0, 0) << 3000.0f << true << false;
        QTest::newRow("vertical flip kept")
            << Fields(0, 0, 1, 1, 0, false, true) << Transform(30, 1, 1, true, 0, 0) << 21000.0f
            << false << true;
        QTest::newRow("both flips kept")
            << Fields(0, 0, 1, 1, 0, true, true) << Transform(10, 1, 1, false, 0, 0) << 19000.0f
            << true << true;
        // A layer with only a horizontal flip, given a transform with no mirror, loses the flip
        // and keeps the turn.
        QTest::newRow("flips dropped")
            << Fields(0, 0, 1, 1, 0, true, false) << Transform(10, 1, 1, false, 0, 0) << 1000.0f
            << false << false;
    }
    void flipsAndTurnsAsAUserWouldSetThem() {
        QFETCH(ImageLayerPlacement, before);
        QFETCH(PictureTransform, transform);
        QFETCH(float, rotation);
        const ImageLayerPlacement after = PlacementFor(Layer(before), transform);
        QVERIFY2(std::fabs(after.rotation - rotation) < 0.01,
                 qPrintable(QString::number(after.rotation)));
        QTEST(after.flipHorizontal, "flipH");
        QTEST(after.flipVertical, "flipV");
    }

    // A move alone keeps the layer's scales exactly, even where whole-pixel
    // positions leave the corners off.
    void aMoveKeepsTheScales() {
        const CKLayerI layer = Layer(Fields(0, 0, 1.5f, 0.75f, 2000));
        // The layer starts at (0, 0), so a move of (3.4, -7.6) rounds to (3, -8). The scales are
        // compared exactly, so PlacementFor must not refit them to absorb the rounding.
        const PictureTransform moved = LayerTransform(layer).Moved(QPointF(3.4, -7.6));
        const ImageLayerPlacement after = PlacementFor(layer, moved);
        QCOMPARE(after.scaleX, 1.5f);
        QCOMPARE(after.scaleY, 0.75f);
        QCOMPARE(after.x, 3);
        QCOMPARE(after.y, -8);
    }

    // A NaN turn, an infinite scale and a zero scale each give back the layer's placement
    // unchanged.
    void transformsThatAreNotNumbersChangeNothing() {
        const ImageLayerPlacement before = Fields(5, 6, 2, 2, 100, true);
        const CKLayerI layer = Layer(before);
        QCOMPARE(PlacementFor(layer, Transform(qQNaN(), 1, 1, false, 0, 0)), before);
        QCOMPARE(PlacementFor(layer, Transform(0, qInf(), 1, false, 0, 0)), before);
        QCOMPARE(PlacementFor(layer, Transform(0, 1, 0, false, 0, 0)), before);
    }

    // The composite itself: each corner pixel of the picture shows where the
    // layer's transform puts it.
    void compositeShowsTheCornersThere_data() {
        QTest::addColumn<PictureTransform>("transform");
        QTest::newRow("turned and enlarged") << Transform(30, 2, 2, false, 80.3, 12.6);
        QTest::newRow("mirrored, scaled per axis") << Transform(-20, 1.5, 2.5, true, 200, 40);
        QTest::newRow("quarter turn") << Transform(90, 1, 1, false, 90, 10);
    }
    void compositeShowsTheCornersThere() {
        QFETCH(PictureTransform, transform);
        const fixtures::ScopedTmpDir folder;
        // 64 << 20 bytes, 64 MiB, for the cache manager made afresh for each row.
        auto cacheMan = std::make_shared<CCacheMan>(qint64(64) << 20);
        // One render per mark. Each mark sits one pixel in from a corner, so its 3 × 3 block stays
        // inside the picture.
        for (const QPoint mark :
             {QPoint(1, 1), QPoint(pictureWidth - 2, 1),
              QPoint(pictureWidth - 2, pictureHeight - 2), QPoint(1, pictureHeight - 2)}) {
            auto holder = std::make_shared<CBitmapHolder>();
            QVERIFY(holder->CopyFrom(Mark(mark)));
            const ImageLayerPtr layer =
                CreateImageLayer(cacheMan, holder, QStringLiteral("mark.png"));
            QVERIFY(layer);
            layer->interpolate = true; // a smooth mark, whose centre is exact
            ApplyPlacement(*layer, PlacementFor(*layer, transform));
            auto list = std::make_shared<CKLayerList>(cacheMan);
            // A fixed 400 × 300 canvas, instead of a size taken from the layers.
            list->Canvas()->autoSize = false;
            list->Canvas()->fixedWidth = 400;
            list->Canvas()->fixedHeight = 300;
            list->layers.push_back(layer);
            bool hasTransparency = false;
            const BitmapPtr composite =
                RenderDocumentBitmap(list, cacheMan, nullptr, hasTransparency);
            QVERIFY(composite);
            const QPointF shown = BrightCentre(composite->Bitmap());
            // The mark must show within 0.25 pixel of where LayerTransform puts it. It must show
            // within 1 pixel of the requested transform, the looser bound allowing for whole-pixel
            // positions.
            QVERIFY2(Distance(shown, LayerTransform(*layer).Map(mark)) < 0.25,
                     qPrintable(QStringLiteral("mark at (%1, %2) shown at (%3, %4)")
                                    .arg(mark.x())
                                    .arg(mark.y())
                                    .arg(shown.x())
                                    .arg(shown.y())));
            QVERIFY(Distance(shown, transform.Map(mark)) < 1);
        }
    }
};

VITRELLE_TEST(TestLayerPlacement);
#include "tst_LayerPlacement.moc"
