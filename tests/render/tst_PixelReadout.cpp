/*
 * Checks the pixel readout. SourcePixelAt maps a canvas point back to a pixel of a layer's own
 * picture through its position, scale, rotation and flips. ReadPixel lists the visible layers
 * under a point, front to back with the canvas last, and blends them into a composite that must
 * agree with what DrawLayers draws. ColourText formats a colour as text. Pictures reach ReadPixel
 * only through a lookup callback, so tests can supply a picture in memory or none at all.
 */
#include "RenderFixtures.h"
#include "common/LayerFixtures.h"
#include "common/TestRegistry.h"

#include "imaging/RasterTarget.h"
#include "render/Compositor.h"
#include "render/PixelReadout.h"

#include <QTest>

#include <cstdlib>

using namespace render;

namespace {

// A 4 × 2 picture of eight distinct opaque colours, row by row.
QImage EightColours() {
    // The last colour, at picture pixel (3, 1), is the one ListsVisibleLayersFrontToBack reads
    // back inverted.
    return Pixels(4, 2,
                  {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF,
                   0xFF808080, 0xFF102030});
}

// How a test row places the 4 × 2 picture at (10, 20).
struct Placement {
    float scaleX = 1;
    float scaleY = 1;
    // So 9000 is a quarter turn and 18000 a half turn.
    float rotation = 0; // hundredths of a degree
    bool flipH = false;
    bool flipV = false;
};

// Every placement puts the picture's unturned top-left at (10, 20), which the hand-worked rows
// below depend on.
void Place(CKLayerI& layer, const Placement& p) {
    layer.x = 10;
    layer.y = 20;
    // Set directly: a file may hold a negative scale, which mirrors.
    layer.scaleX = p.scaleX;
    layer.scaleY = p.scaleY;
    layer.rotation = p.rotation;
    layer.flipHorizontal = p.flipH;
    layer.flipVertical = p.flipV;
}

// The lambda keeps a reference to the picture, so the QImage must outlive every ReadPixel call
// that uses the lookup. Every layer is given the same picture.
PictureLookup LookupOf(const QImage& picture) {
    return [&picture](const CKLayerI&) { return &picture; };
}

// Each channel, alpha included, may differ by 1 to absorb rounding between the compositor and the
// readout.
bool Near(QRgb a, QRgb b) {
    const auto close = [](int x, int y) { return std::abs(x - y) <= 1; };
    return close(qRed(a), qRed(b)) && close(qGreen(a), qGreen(b)) && close(qBlue(a), qBlue(b)) &&
           close(qAlpha(a), qAlpha(b));
}

// Fields in order: scaleX, scaleY, rotation, flipH, flipV.
const Placement plain{};
const Placement flippedAcross{1, 1, 0, true, false};
const Placement flippedDown{1, 1, 0, false, true};
const Placement doubled{2, 2, 0, false, false};
const Placement quarterTurn{1, 1, 9000, false, false};
const Placement halfTurn{1, 1, 18000, false, false};
const Placement quarterTurnFlipped{1, 1, 9000, true, false};
// With scale -1, pixel i covers 9.5 - i down to 8.5 - i, so the picture lies to the left of x.
const Placement mirroredByScale{-1, 1, 0, false, false};
const Placement stretched{2, 3, 0, false, false};

} // namespace

// Needed so Placement can be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(Placement)

// The canvas pixel under the pointer read back into each layer's own picture,
// whatever its scale, turn and flips, and the composite there.
class TestPixelReadout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Worked by hand from the placement: pixel i of the picture covers
    // x + i·scale - 0.5 .. x + (i + 1)·scale - 0.5, turned about the centre
    // of the unturned box (11.5, 20.5) for a 4 × 2 picture at (10, 20).
    void SourcePixel_data() {
        // doc is the canvas point; source is only read when inside is true.
        QTest::addColumn<Placement>("placement");
        QTest::addColumn<QPoint>("doc");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QPoint>("source");
        QTest::newRow("plain, top-left") << plain << QPoint(10, 20) << true << QPoint(0, 0);
        QTest::newRow("plain, bottom-right") << plain << QPoint(13, 21) << true << QPoint(3, 1);
        QTest::newRow("plain, right of it") << plain << QPoint(14, 20) << false << QPoint();
        QTest::newRow("plain, left of it") << plain << QPoint(9, 20) << false << QPoint();
        QTest::newRow("plain, below it") << plain << QPoint(10, 22) << false << QPoint();
        QTest::newRow("flipped across") << flippedAcross << QPoint(10, 20) << true << QPoint(3, 0);
        QTest::newRow("flipped across, end")
            << flippedAcross << QPoint(13, 21) << true << QPoint(0, 1);
        QTest::newRow("flipped down") << flippedDown << QPoint(10, 20) << true << QPoint(0, 1);
        // At scale 2, pixel 0 covers x 9.5 to 11.5 and y 19.5 to 21.5, so (11, 20) lands in it.
        QTest::newRow("doubled, first pixel") << doubled << QPoint(11, 20) << true << QPoint(0, 0);
        QTest::newRow("doubled, second column")
            << doubled << QPoint(12, 21) << true << QPoint(1, 0);
        QTest::newRow("doubled, last pixel") << doubled << QPoint(17, 23) << true << QPoint(3, 1);
        // The last column ends at 10 + 4 × 2 - 0.5 = 17.5, so x 18 is outside.
        QTest::newRow("doubled, past it") << doubled << QPoint(18, 20) << false << QPoint();
        QTest::newRow("stretched, third row of the first")
            << stretched << QPoint(10, 22) << true << QPoint(0, 0);
        QTest::newRow("stretched, second row")
            << stretched << QPoint(11, 23) << true << QPoint(0, 1);
        QTest::newRow("quarter turn, top-left pixel")
            << quarterTurn << QPoint(12, 19) << true << QPoint(0, 0);
        QTest::newRow("quarter turn, top-right pixel")
            << quarterTurn << QPoint(12, 22) << true << QPoint(3, 0);
        QTest::newRow("quarter turn, bottom-left pixel")
            << quarterTurn << QPoint(11, 19) << true << QPoint(0, 1);
        QTest::newRow("quarter turn, where the unturned box was")
            << quarterTurn << QPoint(10, 20) << false << QPoint();
        // A half turn carries (10, 20) to (13, 21), the centre of pixel (3, 1).
        QTest::newRow("half turn") << halfTurn << QPoint(10, 20) << true << QPoint(3, 1);
        QTest::newRow("half turn, other end") << halfTurn << QPoint(13, 21) << true << QPoint(0, 0);
        QTest::newRow("quarter turn, flipped across")
            << quarterTurnFlipped << QPoint(12, 19) << true << QPoint(3, 0);
        QTest::newRow("negative scale, mirrored left of x")
            << mirroredByScale << QPoint(9, 20) << true << QPoint(0, 0);
        QTest::newRow("negative scale, far end")
            << mirroredByScale << QPoint(6, 20) << true << QPoint(3, 0);
        QTest::newRow("negative scale, not at x")
            << mirroredByScale << QPoint(10, 20) << false << QPoint();
    }
    void SourcePixel() {
        QFETCH(Placement, placement);
        QFETCH(QPoint, doc);
        QFETCH(bool, inside);
        QFETCH(QPoint, source);
        const auto layer = fixtures::Image(4, 2);
        Place(*layer, placement);
        // An empty optional means the point is outside the placed picture.
        const std::optional<QPoint> found = SourcePixelAt(*layer, doc);
        QCOMPARE(found.has_value(), inside);
        if (inside)
            QCOMPARE(*found, source);
    }

    // The readout's composite is the compositor's pixel, for every pixel of a
    // small canvas, with the picture turned, flipped, inverted and faded.
    // (A scaled picture is drawn smoothed between its pixels' centres; the
    // readout names the nearest pixel, as SourcePixel's rows show.)
    void CompositeMatchesCompositor_data() {
        QTest::addColumn<Placement>("placement");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<float>("opacity");
        QTest::newRow("plain") << plain << false << 100.0f;
        QTest::newRow("flipped across, half opacity") << flippedAcross << false << 50.0f;
        QTest::newRow("negative") << plain << true << 100.0f;
        QTest::newRow("quarter turn") << quarterTurn << false << 100.0f;
        QTest::newRow("half turn, negative, faded") << halfTurn << true << 30.0f;
        QTest::newRow("quarter turn flipped") << quarterTurnFlipped << false << 100.0f;
    }
    void CompositeMatchesCompositor() {
        QFETCH(Placement, placement);
        QFETCH(bool, negative);
        QFETCH(float, opacity);
        const auto cacheMan = NewCacheMan();
        const QImage picture = EightColours();
        // The picture is both registered for DrawLayers and handed to ReadPixel through LookupOf,
        // so both sides see the same pixels.
        const auto layer = ImageLayer(cacheMan, AddPicture(*cacheMan, picture), picture);
        Place(*layer, placement);
        layer->negative = negative;
        layer->opacity = opacity;
        const auto list = List(cacheMan, 0xFFFFFFFF, {layer});
        // The canvas is fixed at 24 × 28, so every point in the loop lies on the canvas and must
        // have a composite.
        list->Canvas()->autoSize = false;
        list->Canvas()->fixedWidth = 24;
        list->Canvas()->fixedHeight = 28;
        QImage drawn = Surface(24, 28);
        {
            // Scoped so the target is gone before drawn is converted and read below.
            CRasterTarget target(drawn);
            QVERIFY(DrawLayers(target, cacheMan, nullptr, list));
        }
        drawn = Straight(drawn);
        int covered = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const CPixelReadout readout = ReadPixel(*list, {x, y}, LookupOf(picture));
                QVERIFY(readout.composite.has_value());
                // Counts the canvas points where the picture's layer reports being inside.
                covered += readout.layers.front().inside;
                if (!Near(*readout.composite, drawn.pixel(x, y)))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2): read %3, drawn %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(*readout.composite, 8, 16)
                                         .arg(drawn.pixel(x, y), 8, 16)));
            }
        }
        // Each of the 8 picture pixels covers |scaleX × scaleY| canvas points; every row here uses
        // unit scale, so 8 are expected.
        QCOMPARE(covered, 8 * int(std::abs(placement.scaleX * placement.scaleY)));
    }

    // Front to back, hidden layers left out, the canvas last; a negative
    // reads inverted, a fill its colour with its offset in the box.
    void ListsVisibleLayersFrontToBack() {
        const QImage picture = EightColours();
        // Placed at (10, 20), so the point (13, 21) reads its pixel (3, 1).
        auto back = fixtures::Image(4, 2, 10, 20);
        back->name = QStringLiteral("back.png");
        back->negative = true;
        auto hidden = fixtures::Fill(0, 0, 50, 50, QStringLiteral("hidden"));
        hidden->hidden = true;
        auto front = fixtures::Fill(12, 18, 5, 5, QStringLiteral("front"));
        front->color = 0x80112233;
        auto list = std::make_shared<CKLayerList>(nullptr);
        list->Canvas()->color = 0xFF000000;
        // The readout indexes the canvas as 0 and the layers from 1 in list order, so back is 1,
        // hidden is 2 and front is 3.
        list->layers.insert(list->layers.end(), {back, hidden, front});
        const CPixelReadout readout = ReadPixel(*list, {13, 21}, LookupOf(picture));
        QCOMPARE(readout.layers.size(), size_t(3));
        QCOMPARE(readout.layers[0].name, QStringLiteral("front"));
        QCOMPARE(readout.layers[0].index, 3);
        // The offset within front's box at (12, 18): 13 - 12 = 1 and 21 - 18 = 3.
        QCOMPARE(readout.layers[0].source, QPoint(1, 3));
        QCOMPARE(readout.layers[0].colour, std::optional<QRgb>(0x80112233));
        QCOMPARE(readout.layers[1].index, 1);
        QCOMPARE(readout.layers[1].source, QPoint(3, 1));
        QCOMPARE(readout.layers[1].colour, std::optional<QRgb>(0xFFEFDFCF)); // 0x102030 inverted
        QCOMPARE(readout.layers[2].index, 0);
        QCOMPARE(readout.layers[2].colour, std::optional<QRgb>(0xFF000000));
        // Half of 0x112233 over the inverted pixel.
        QVERIFY(readout.composite);
        // Blending 0x11 with 0xEF gives 0x80, 0x22 with 0xDF gives 128.5, read as 0x80, and 0x33
        // with 0xCF gives 0x81.
        QVERIFY(Near(*readout.composite, qRgba(0x80, 0x80, 0x81, 0xFF)));
    }

    // A picture not in memory is never decoded for the readout: its place is
    // known, its colour and so the composite are not.
    void PictureNotAtHand() {
        auto layer = fixtures::Image(4, 2, 10, 20);
        auto list = std::make_shared<CKLayerList>(nullptr);
        list->layers.push_back(layer);
        // A lookup that never has a picture, as for one not in memory.
        const auto nothing = [](const CKLayerI&) -> const QImage* { return nullptr; };
        const CPixelReadout over = ReadPixel(*list, {11, 21}, nothing);
        QVERIFY(over.layers.front().inside);
        QCOMPARE(over.layers.front().source, QPoint(1, 1));
        QVERIFY(!over.layers.front().colour);
        QVERIFY(!over.composite);
        // Beside the picture the composite is the canvas alone.
        QVERIFY(ReadPixel(*list, {1, 1}, nothing).composite);
    }

    void OffTheCanvasNoComposite() {
        auto list = std::make_shared<CKLayerList>(nullptr);
        list->layers.push_back(fixtures::Fill(0, 0, 10, 10));
        // An empty lookup is given because the only layer is a fill and needs no picture.
        QVERIFY(ReadPixel(*list, {5, 5}, {}).composite);
        // With the default canvas, x 10 and x -1 fall outside the 10 × 10 area, so neither point
        // gets a composite.
        QVERIFY(!ReadPixel(*list, {10, 5}, {}).composite);
        QVERIFY(!ReadPixel(*list, {-1, 5}, {}).composite);
    }

    void ColourText() {
        // The global-scope qualifier reaches the free ColourText rather than this test slot of the
        // same name. Two spaces separate the hex form from the RGBA form, and alpha 0x80 prints as
        // 128.
        QCOMPARE(::ColourText(0x80FF0A01), QStringLiteral("#FF0A01  RGBA(255, 10, 1, 128)"));
    }
};

VITRELLE_TEST(TestPixelReadout);
#include "tst_PixelReadout.moc"
