/*
 * Tests the compositor: DrawLayers over a list's marked layers, and the document-level functions
 * built around it. Draw wraps a surface in a CRasterTarget, draws, and returns the image through
 * Straight, and the counting helpers compare that image with an expected box. Image layers are
 * stored fresh per test through Image; fill layers need no store. Later tests cover
 * RenderDocumentBitmap, which sizes a bitmap from the layers and reports transparency through an
 * out flag. They also cover PictureKeys, and GetRenderBounds, which computes the export box from
 * the selection and also rewrites each layer's renderMark.
 */
#include "RenderFixtures.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"

#include "imaging/RasterTarget.h"
#include "render/ApplyEffectCache.h"
#include "render/Compositor.h"

#include <QTest>

using namespace render;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kBlack = 0xFF000000;

// Six distinct opaque colours, 3 × 2.
QImage SixColours() {
    // Six distinct colours, so any flip or turn moves a recognisable value.
    return Pixels(3, 2, {kRed, kGreen, kBlue, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF});
}

// Draws the marked layers of list onto a surface of the given size.
QImage Draw(const LayerListPtr& list, QSize size, QRgb under = 0,
            EffectCachePtr effects = nullptr) {
    QImage image = Surface(size.width(), size.height(), under);
    {
        // The braces end the target's life before the image is read back.
        CRasterTarget target(image);
        DrawLayers(target, list->cacheMan, std::move(effects), list);
    }
    return Straight(image);
}

// Pixels of image other than expected inside box, or than outside it.
int CountMismatches(const QImage& image, const QRect& box, QRgb inside, QRgb outside) {
    int mismatches = 0;
    for (int j = 0; j < image.height(); ++j) {
        for (int i = 0; i < image.width(); ++i)
            mismatches += image.pixel(i, j) != (box.contains(i, j) ? inside : outside);
    }
    return mismatches;
}

// Pixels outside box that are not transparent.
int CountOutside(const QImage& image, const QRect& box) {
    int count = 0;
    for (int j = 0; j < image.height(); ++j) {
        for (int i = 0; i < image.width(); ++i)
            count += !box.contains(i, j) && image.pixel(i, j) != 0;
    }
    return count;
}

} // namespace

// The composite: geometry of image layers, opacity, negative, fills, the canvas
// background, the bitmap of a whole document and the bounds of an export.
class TestCompositor : public QObject {
    Q_OBJECT

    std::unique_ptr<fixtures::ScopedTmpDir> folder;
    std::shared_ptr<CCacheMan> cacheMan;

    std::shared_ptr<CKLayerI> Image(const QImage& picture, int x = 0, int y = 0, float scale = 1) {
        return ImageLayer(cacheMan, AddPicture(*cacheMan, picture), picture, x, y, scale);
    }

private Q_SLOTS:
    void init() {
        folder = std::make_unique<fixtures::ScopedTmpDir>();
        cacheMan = NewCacheMan();
    }
    void cleanup() {
        cacheMan.reset();
        folder.reset();
    }

    void scaledImageCoversItsColumnsAndRows() {
        const auto layer = Image(Solid(3, 2, kBlue), 10, 20, 2);
        const QImage result = Draw(List(cacheMan, 0, {layer}), QSize(30, 30));
        // Scale 2 stretches the 3 × 2 picture at (10, 20) over 6 × 4 pixels, and nothing outside
        // that box may be drawn.
        QCOMPARE(CountMismatches(result, QRect(10, 20, 6, 4), kBlue, 0), 0);
    }

    // A 3 × 1 picture turned about its middle pixel (11, 10).
    void quarterTurnsGoClockwise_data() {
        QTest::addColumn<float>("rotation");
        QTest::addColumn<QPoint>("redAt");
        QTest::addColumn<QPoint>("blueAt");
        // Rotation is in hundredths of a degree; a clockwise quarter turn with y growing downward
        // brings the left end, red at (10, 10), above the middle to (11, 9).
        QTest::newRow("9000 clockwise") << 9000.0f << QPoint(11, 9) << QPoint(11, 11);
        QTest::newRow("27000") << 27000.0f << QPoint(11, 11) << QPoint(11, 9);
        // A negative angle wraps: −9000 must behave as 27000.
        QTest::newRow("-9000 as 27000") << -9000.0f << QPoint(11, 11) << QPoint(11, 9);
    }
    void quarterTurnsGoClockwise() {
        QFETCH(float, rotation);
        QFETCH(QPoint, redAt);
        QFETCH(QPoint, blueAt);
        const auto layer = Image(Pixels(3, 1, {kRed, kGreen, kBlue}), 10, 10);
        layer->rotation = rotation;
        const QImage result = Draw(List(cacheMan, 0, {layer}), QSize(20, 20));
        // Turned drawing resamples in fixed point: channels may be off by one.
        QVERIFY(Near(result.pixel(redAt), kRed, 1));
        QVERIFY(Near(result.pixel(11, 10), kGreen, 1));
        QVERIFY(Near(result.pixel(blueAt), kBlue, 1));
        // Only the 1 × 3 column at x 11, rows 9 to 11, may hold anything.
        QCOMPARE(CountOutside(result, QRect(11, 9, 1, 3)), 0);
    }

    // 18000 is folded into both flips and no turn; 17950 into both flips and -0.5 degrees.
    void halfTurnEqualsBothFlips() {
        const QImage picture = SixColours();
        const auto turned = Image(picture, 4, 5);
        turned->rotation = 18000;
        const auto flipped = Image(picture, 4, 5);
        flipped->flipVertical = true;
        flipped->flipHorizontal = true;
        const QImage a = Draw(List(cacheMan, 0, {turned}), QSize(10, 10));
        const QImage b = Draw(List(cacheMan, 0, {flipped}), QSize(10, 10));
        QCOMPARE(a, b);
        // Each output pixel (4 + i, 5 + j) shows the picture at (2 − i, 1 − j); the top-left shows
        // magenta, taken from (2, 1).
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 3; ++i)
                QCOMPARE(a.pixel(4 + i, 5 + j), picture.pixel(2 - i, 1 - j));
        }
        QCOMPARE(CountOutside(a, QRect(4, 5, 3, 2)), 0);
    }

    void nearHalfTurnIsFlipsPlusResidualTurn() {
        const QImage picture = Solid(9, 5, kBlue);
        const auto folded = Image(picture, 6, 6);
        folded->rotation = 17950;
        const auto residual = Image(picture, 6, 6);
        residual->flipVertical = true;
        residual->flipHorizontal = true;
        residual->rotation = -50;
        // The two draws must match pixel for pixel, so the fold into flips plus a residual −50
        // turn is exact.
        QCOMPARE(Draw(List(cacheMan, 0, {folded}), QSize(20, 20)),
                 Draw(List(cacheMan, 0, {residual}), QSize(20, 20)));
    }

    void opacityIsClamped_data() {
        QTest::addColumn<float>("opacity");
        QTest::addColumn<QRgb>("expected");
        // Opacity is a percentage held within 0..100: 150 draws fully and −10 not at all.
        QTest::newRow("100") << 100.0f << kRed;
        QTest::newRow("150 is opaque") << 150.0f << kRed;
        QTest::newRow("-10 is invisible") << -10.0f << kWhite;
        QTest::newRow("0 is invisible") << 0.0f << kWhite;
        // Half red over white leaves red at 255 and green and blue at about 127; Near allows a
        // one-step rounding either way.
        QTest::newRow("50 is half") << 50.0f << qRgb(255, 127, 127);
    }
    void opacityIsClamped() {
        QFETCH(float, opacity);
        QFETCH(QRgb, expected);
        const auto layer = Image(Solid(2, 2, kRed), 1, 1);
        layer->opacity = opacity;
        const QImage result = Draw(List(cacheMan, kWhite, {layer}), QSize(4, 4));
        QVERIFY(Near(result.pixel(2, 2), expected, 1));
        QCOMPARE(result.pixel(0, 0), kWhite);
    }

    // One white column in four, drawn at a quarter: prefiltering sees the white,
    // plain bilinear samples between black columns. The target's mode survives.
    void interpolateFlagPrefiltersReduction_data() {
        QTest::addColumn<bool>("interpolate");
        QTest::addColumn<int>("grey");
        QTest::newRow("plain") << false << 0;
        // Averaging one white column with three black ones gives 255 / 4 = 63.75, checked as 64
        // within one step.
        QTest::newRow("interpolated") << true << 64;
    }
    void interpolateFlagPrefiltersReduction() {
        QFETCH(bool, interpolate);
        QFETCH(int, grey);
        // White columns at x 0, 4, 8 and 12, one per group of four that maps to a single output
        // pixel.
        QImage picture = Solid(16, 4, kBlack);
        for (int x = 0; x < 16; x += 4) {
            for (int y = 0; y < 4; ++y)
                picture.setPixel(x, y, kWhite);
        }
        const auto layer = Image(picture, 0, 0, 0.25f);
        layer->interpolate = interpolate;
        QImage image = Surface(4, 1);
        {
            CRasterTarget target(image);
            DrawLayers(target, cacheMan, nullptr, List(cacheMan, 0, {layer}));
            QCOMPARE(target.Interpolation(), InterpolationMode::Bilinear);
        }
        const QImage result = Straight(image);
        for (int i = 0; i < 4; ++i)
            QVERIFY(Near(result.pixel(i, 0), qRgb(grey, grey, grey), 1));
    }

    void negativeKeepsAlpha() {
        const auto layer = Image(Pixels(2, 1, {qRgba(10, 200, 30, 255), qRgba(255, 0, 255, 128)}));
        layer->negative = true;
        const QImage result = Draw(List(cacheMan, 0, {layer}), QSize(2, 1));
        // Each colour channel is inverted and alpha kept: 255 − 10 = 245, 255 − 200 = 55, 255 − 30
        // = 225.
        QCOMPARE(result.pixel(0, 0), qRgba(245, 55, 225, 255));
        // The half-transparent magenta becomes half-transparent green; Near allows rounding at
        // alpha 128.
        QVERIFY(Near(result.pixel(1, 0), qRgba(0, 255, 0, 128), 1));
    }

    void fillsAreAliasedAndBlended_data() {
        QTest::addColumn<bool>("ellipse");
        QTest::newRow("rectangle") << false;
        QTest::newRow("ellipse") << true;
    }
    void fillsAreAliasedAndBlended() {
        QFETCH(bool, ellipse);
        // Alpha 0x80 over black gives green near 128.
        const QRgb halfGreen = 0x8000FF00;
        const QRect rect(1, 2, 8, 4);
        const QImage result =
            Draw(List(cacheMan, kBlack, {FillLayer(rect, halfGreen, ellipse)}), QSize(10, 8));
        const QRgb blended = result.pixel(4, 3);
        QVERIFY(Near(blended, qRgb(0, 128, 0), 1));
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 10; ++i) {
                // Centres on the edge belong to the left and top pixels.
                const double dx = (i + 1e-3 - 5) / 4;
                const double dy = (j + 1e-3 - 4) / 2;
                const bool inside = ellipse ? dx * dx + dy * dy < 1 : rect.contains(i, j);
                // Every pixel must be exactly the blended colour or exactly black, so no edge
                // pixel is partly covered.
                QCOMPARE(result.pixel(i, j), inside ? blended : kBlack);
            }
        }
    }

    void canvasColourReplacesWhatTheTargetHolds_data() {
        QTest::addColumn<bool>("canvasMarked");
        QTest::newRow("marked: replaced, not blended") << true;
        QTest::newRow("unmarked: kept") << false;
    }
    void canvasColourReplacesWhatTheTargetHolds() {
        QFETCH(bool, canvasMarked);
        const QRgb halfRed = 0x80FF0000;
        const auto list = List(cacheMan, halfRed, {});
        // The canvas is layers[0] of the list.
        list->layers[0]->renderMark = canvasMarked;
        const QImage result = Draw(list, QSize(5, 5), kBlue);
        // The empty box makes every pixel count as outside: a marked canvas leaves exactly half
        // red, not half red blended over blue, while an unmarked one leaves the blue.
        QCOMPARE(CountMismatches(result, QRect(), 0, canvasMarked ? halfRed : kBlue), 0);
    }

    void unmarkedLayerIsNotDrawn() {
        const auto hidden = FillLayer(QRect(0, 0, 2, 2), kRed);
        const auto shown = FillLayer(QRect(2, 0, 2, 2), kGreen);
        const auto list = List(cacheMan, kWhite, {hidden, shown});
        // List marked every layer, so the mark is cleared afterwards.
        hidden->renderMark = false;
        const QImage result = Draw(list, QSize(4, 2));
        QCOMPARE(CountMismatches(result, QRect(2, 0, 2, 2), kGreen, kWhite), 0);
    }

    // A hidden layer is skipped by every render, marked or not; the canvas
    // cannot be hidden.
    void hiddenLayerIsNotDrawn() {
        const auto hidden = FillLayer(QRect(0, 0, 2, 2), kRed);
        const auto shown = FillLayer(QRect(2, 0, 2, 2), kGreen);
        const auto list = List(cacheMan, kWhite, {hidden, shown});
        hidden->hidden = true;
        list->layers[0]->hidden = true;
        const QImage result = Draw(list, QSize(4, 2));
        // White everywhere but the green square shows the canvas was still drawn despite its
        // hidden flag.
        QCOMPARE(CountMismatches(result, QRect(2, 0, 2, 2), kGreen, kWhite), 0);
    }

    // The exported composite leaves hidden layers out (the canvas keeps its
    // size), and does not keep the pictures of hidden layers it never drew.
    void documentBitmapLeavesHiddenLayersOut() {
        const QImage red = Solid(4, 4, kRed);
        const QString key = AddPicture(*cacheMan, red);
        // Released right after storing, so the cache manager no longer holds this picture.
        cacheMan->Release(key);
        const auto picture = ImageLayer(cacheMan, key, red, 2, 0);
        picture->hidden = true;
        const auto list = List(cacheMan, kWhite, {FillLayer(QRect(0, 0, 2, 2), kBlue), picture});
        bool hasTransparency = true;
        const BitmapPtr bitmap = RenderDocumentBitmap(list, cacheMan, nullptr, hasTransparency);
        QVERIFY(bitmap);
        // 6 × 4 spans the hidden picture (x 2 plus width 4, height 4) along with the 2 × 2 fill:
        // the hidden layer still sizes the canvas though it is not drawn.
        QCOMPARE(bitmap->Bitmap().size(), QSize(6, 4));
        QCOMPARE(CountMismatches(bitmap->Bitmap(), QRect(0, 0, 2, 2), kBlue, kWhite), 0);
        // With true the hidden layer's key is left out; with false it is listed.
        QCOMPARE(PictureKeys(*list, true), QStringList());
        QCOMPARE(PictureKeys(*list, false), QStringList{key});
        // No key is cached afterwards, so the released picture of the hidden layer was not brought
        // back.
        QCOMPARE(cacheMan->CachedKeys(), QStringList());
    }

    void missingPictureIsSkipped() {
        // A key that was never stored: the layer is skipped while the fill after it is still
        // drawn.
        const auto lost = ImageLayer(cacheMan, "TMP09999", Solid(4, 4, kRed), 0, 0);
        const auto fill = FillLayer(QRect(1, 1, 1, 1), kBlue);
        const QImage result = Draw(List(cacheMan, kWhite, {lost, fill}), QSize(4, 4));
        QCOMPARE(CountMismatches(result, QRect(1, 1, 1, 1), kBlue, kWhite), 0);
    }

    // The document's effect cache keeps its variants after a render.
    void effectCachePassKeepsEntries() {
        const auto layer = Image(Solid(2, 2, kRed));
        layer->negative = true;
        const auto effects = std::make_shared<CApplyEffectCache>();
        Draw(List(cacheMan, 0, {layer}), QSize(2, 2), 0, effects);
        QCOMPARE(effects->Entries().size(), size_t(1));
        QVERIFY(!effects->InPass());
        // A render in which the variant is not used still leaves it in the cache, so the
        // document's render ends its pass keeping entries.
        Draw(List(cacheMan, 0, {}), QSize(2, 2), 0, effects);
        QCOMPARE(effects->Entries().size(), size_t(1));
    }

    void documentBitmapAndTransparency_data() {
        QTest::addColumn<QRgb>("canvasColour");
        QTest::addColumn<bool>("withHalfFill");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("opaque canvas") << kGreen << false << false;
        // A canvas alpha of 254 already counts as transparent.
        QTest::newRow("alpha 254") << QRgb(0xFE00FF00) << false << true;
        QTest::newRow("alpha 0") << QRgb(0x0000FF00) << false << true;
        // A half-transparent fill over an opaque canvas leaves the result opaque.
        QTest::newRow("opaque canvas, half fill over it") << kGreen << true << false;
        QTest::newRow("clear canvas, half fill") << QRgb(0) << true << true;
    }
    void documentBitmapAndTransparency() {
        QFETCH(QRgb, canvasColour);
        QFETCH(bool, withHalfFill);
        QFETCH(bool, transparent);
        const auto list = List(cacheMan, canvasColour, {});
        if (withHalfFill)
            list->layers.push_back(FillLayer(QRect(0, 0, 100, 100), 0x80FF0000));
        for (const LayerPtr& layer : list->layers)
            layer->renderMark = false; // the render marks everything itself
        // The flag starts opposite to the expected value, so the test sees that the render sets
        // it.
        bool hasTransparency = !transparent;
        const BitmapPtr bitmap = RenderDocumentBitmap(list, cacheMan, nullptr, hasTransparency);
        QVERIFY(bitmap);
        QCOMPARE(bitmap->Bitmap().format(), QImage::Format_ARGB32);
        QCOMPARE(bitmap->Bitmap().size(), QSize(100, 100));
        QCOMPARE(hasTransparency, transparent);
        // Pixel values are checked only without the fill: the exact canvas colour when visible,
        // and only alpha when the canvas is clear.
        if (!withHalfFill && qAlpha(canvasColour) > 0)
            QCOMPARE(bitmap->Bitmap().pixel(99, 99), canvasColour);
        if (!withHalfFill && qAlpha(canvasColour) == 0)
            QCOMPARE(qAlpha(bitmap->Bitmap().pixel(99, 99)), 0);
    }

    // Whatever lies left of or above the origin is cut off and does not widen the canvas.
    void negativePartIsCutAtTheEdge() {
        // The fill runs from x −2 to 2, so columns 0 to 2 stay; its rows 1 and 2 give the height
        // of 3.
        const auto list = List(cacheMan, kWhite, {FillLayer(QRect(-2, 1, 5, 2), kRed)});
        bool hasTransparency = true;
        const BitmapPtr bitmap = RenderDocumentBitmap(list, cacheMan, nullptr, hasTransparency);
        QVERIFY(bitmap);
        QCOMPARE(bitmap->Bitmap().size(), QSize(3, 3));
        QCOMPARE(CountMismatches(bitmap->Bitmap(), QRect(0, 1, 3, 2), kRed, kWhite), 0);
        // An opaque white canvas covers everything, so the flag is cleared.
        QVERIFY(!hasTransparency);
    }

    // The document bitmap keeps in memory the pictures the cache manager held,
    // and lets go of those it had to decode once drawn, also of one that two
    // layers share.
    void documentBitmapLetsGoOfWhatItDecoded() {
        const QImage red = Solid(4, 4, kRed);
        const QImage blue = Solid(4, 4, kBlue);
        const QString heldKey = AddPicture(*cacheMan, red);
        const QString decodedKey = AddPicture(*cacheMan, blue);
        cacheMan->Release(decodedKey);
        // The third layer reaches the released picture through a lowercased key, so two layers
        // share it.
        const auto list = List(cacheMan, kWhite,
                               {ImageLayer(cacheMan, heldKey, red, 0, 0),
                                ImageLayer(cacheMan, decodedKey, blue, 4, 0),
                                ImageLayer(cacheMan, decodedKey.toLower(), blue, 8, 0)});
        bool hasTransparency = true;
        const BitmapPtr bitmap = RenderDocumentBitmap(list, cacheMan, nullptr, hasTransparency);
        QVERIFY(bitmap);
        // Three 4-wide pictures at x 0, 4 and 8 give 12 × 4.
        QCOMPARE(bitmap->Bitmap().size(), QSize(12, 4));
        QCOMPARE(CountMismatches(bitmap->Bitmap(), QRect(4, 0, 8, 4), kBlue, kRed), 0);
        // Only the key held before the render stays cached; the shared released picture is let go
        // after drawing.
        QCOMPARE(cacheMan->CachedKeys(), QStringList{heldKey});
    }

    void canvasOfNoSizeGivesNoBitmap() {
        // The fill ends at x −2, wholly left of the origin, so nothing gives the canvas a width.
        const auto list = List(cacheMan, kWhite, {FillLayer(QRect(-5, 2, 3, 3), kRed)});
        bool hasTransparency = false;
        QVERIFY(!RenderDocumentBitmap(list, cacheMan, nullptr, hasTransparency));
        QVERIFY(!hasTransparency);
    }

    void renderBounds_data() {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QList<int>>("marked");
        // Layers: 1 at (2, 3, 4, 5), 2 at (10, -1, 2, 2), 3 turned 90 degrees.
        QTest::newRow("nothing selected: the canvas")
            << QList<int>{} << QRect(0, 0, 45, 30) << QList<int>{0, 1, 2, 3};
        QTest::newRow("canvas and one layer")
            << QList<int>{0, 2} << QRect(0, 0, 45, 30) << QList<int>{0, 2};
        QTest::newRow("one layer") << QList<int>{1} << QRect(2, 3, 4, 5) << QList<int>{1};
        // The selection order does not matter; the union runs from (2, −1) to (12, 8), so it is 10
        // × 9.
        QTest::newRow("union of two")
            << QList<int>{2, 1} << QRect(2, -1, 10, 9) << QList<int>{1, 2};
        QTest::newRow("turned layer's box")
            << QList<int>{3} << QRect(25, -10, 20, 40) << QList<int>{3};
    }
    void renderBounds() {
        QFETCH(QList<int>, selection);
        QFETCH(QRect, bounds);
        QFETCH(QList<int>, marked);
        // This key is never stored: the bounds come from the layer's size, position and rotation
        // alone.
        const auto turned = ImageLayer(cacheMan, "TMP00000", Solid(40, 20, 0), 15, 0);
        turned->rotation = 9000; // centre (34.5, 9.5): the box is (25, -10, 20, 40)
        const auto list = List(
            cacheMan, kWhite,
            {FillLayer(QRect(2, 3, 4, 5), kRed), FillLayer(QRect(10, -1, 2, 2), kRed), turned});
        for (int index : selection)
            list->selection.push_back(uint32_t(index));
        QCOMPARE(GetRenderBounds(*list), bounds);
        // After the call each layer's mark says whether its index is among the expected marked
        // ones.
        for (int i = 0; i < list->Count(); ++i)
            QCOMPARE(list->layers[i]->renderMark, marked.contains(i));
    }

    // A selected hidden layer is copied as no picture, so its box adds nothing.
    void renderBoundsLeaveHiddenLayersOut() {
        const auto hidden = FillLayer(QRect(50, 50, 5, 5), kRed);
        hidden->hidden = true;
        const auto list = List(cacheMan, kWhite, {FillLayer(QRect(2, 3, 4, 5), kRed), hidden});
        // Only layer 1 adds its box; the hidden layer 2 adds nothing.
        list->selection = {2, 1};
        QCOMPARE(GetRenderBounds(*list), QRect(2, 3, 4, 5));
        list->selection = {2};
        // With only the hidden layer selected, the bounds are empty.
        QVERIFY(GetRenderBounds(*list).isEmpty());
    }
};

VITRELLE_TEST(TestCompositor);
#include "tst_Compositor.moc"
