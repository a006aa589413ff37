/*
 * Tests layer snapping during real drags and resizes, the guide line drawn while a snapping drag
 * lasts, the snap toggle command and its persistence in the store, the pixel readout emitted on
 * hover, and the automatic fit when a project gets its first pictures. TwoFills fixes the canvas
 * at 480 × 380, so the snap targets are known numbers: A's right edge at x = 200 and the canvas's
 * centre line at x = 240. ColumnHas scans one window column for the guide colour exactly. Each
 * test reads layer positions in document coordinates and maps them to window points with At.
 */
#include "CanvasFixtures.h"
#include "common/PictureFixtures.h"
#include "common/TestRegistry.h"

#include "canvas/HitTest.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"

using namespace fixtures;

namespace {

// The exact ARGB value the guide is expected to be drawn in; ColumnHas matches whole pixel values,
// so any blending would miss it.
constexpr QRgb guideColour = 0xFFFF00C8;

// A (100, 100, 100 × 100) and B (300, 250, 50 × 50) on a fixed 480 × 380
// canvas; A's right edge is the line x = 200.
void TwoFills(CanvasKit& kit) {
    // autoSize is turned off so that adding the fills cannot resize the canvas and move its centre
    // line away from 240.
    kit.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) {
        list.Canvas()->autoSize = false;
        list.Canvas()->fixedWidth = 480;
        list.Canvas()->fixedHeight = 380;
    });
    kit.AddFill({100, 100, 100, 100});
    kit.AddFill({300, 250, 50, 50}, 0xFF40A040);
}

// Returns true at the first exact match in column x, searching top to bottom, and false if none
// matches.
bool ColumnHas(const QImage& image, int x, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) == colour)
            return true;
    }
    return false;
}

} // namespace

// Snapping during real drags on the canvas, the toggle, the readout under the
// pointer, and the fit when a new project gets its first pictures.
class TestSnapAndReadout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void moveSnaps_data() {
        QTest::addColumn<bool>("snapOn");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<int>("landsAt");
        QTest::newRow("off: where it was dropped") << false << false << 203;
        QTest::newRow("on: its left edge on A's right edge") << true << false << 200;
        QTest::newRow("on, Alt held: suspended") << true << true << 203;
    }
    void moveSnaps() {
        QFETCH(bool, snapOn);
        QFETCH(bool, alt);
        QFETCH(int, landsAt);
        CanvasKit kit;
        TwoFills(kit);
        kit.settings.snapToLayers = snapOn;
        const int steps = kit.Steps();
        const Qt::KeyboardModifiers keys = alt ? Qt::AltModifier : Qt::NoModifier;
        // The press lands inside B and the drag moves it by -97, so its left edge would drop at
        // 203. With snapping on, 203 is pulled to A's right edge at 200; Alt suspends the snap, so
        // the edge stays at 203.
        kit.Drag(kit.At(320, 270), kit.At(223, 270), keys);
        QCOMPARE(kit.Layer(2)->x, landsAt);
        QCOMPARE(kit.Layer(2)->y, 250);
        // A snapped move is still a single undo step, and Undo returns B to x = 300.
        QCOMPARE(kit.Steps(), steps + 1);
        kit.doc.Undo();
        QCOMPARE(kit.Layer(2)->x, 300);
    }

    // The guide shows while the drag lasts and goes with it.
    void guideDrawnWhileDragging() {
        CanvasKit kit;
        TwoFills(kit);
        kit.settings.snapToLayers = true;
        const QPoint from = kit.At(320, 270);
        kit.Press(from);
        // The guide is checked between press and release, with the pointer already at the snapping
        // spot.
        kit.MoveTo(kit.At(260, 270));
        kit.MoveTo(kit.At(223, 270));
        // The window column that shows document x = 200.
        const int column = kit.At(200, 0).x();
        QVERIFY(ColumnHas(kit.Grab(), column, guideColour));
        kit.Release(kit.At(223, 270));
        kit.PointerOverApp(true);
        QVERIFY(!ColumnHas(kit.Grab(), column, guideColour));
    }

    // The left handle's edge snaps to the canvas's centre line x = 240; the
    // right edge stays.
    void resizeSnapsTheDraggedEdge() {
        CanvasKit kit;
        TwoFills(kit);
        kit.settings.snapToLayers = true;
        kit.Select({2});
        const QPoint from = kit.At(300, 262);
        // A window point on B's left edge at x = 300 hits its left handle.
        QCOMPARE(kit.Ctrl().HitTest(from, true).hit.code, int(CodeLeft));
        kit.Drag(from, kit.At(243, 262));
        QCOMPARE(RectOf(*kit.Layer(2)), QRect(240, 250, 110, 50));
    }

    void toggleIsACommandAndRemembered() {
        CanvasKit kit;
        CCommandTable table;
        kit.Ctrl().SetCommandTable(&table);
        QVERIFY(!table.State(ID_SNAP).checked);
        // Each run flips snapToLayers. A fresh CAppSettings loaded from the same store shows that
        // the value was written there, not only held in memory.
        QVERIFY(table.Run(ID_SNAP));
        QVERIFY(kit.settings.snapToLayers);
        QVERIFY(table.State(ID_SNAP).checked);
        CAppSettings again(kit.store);
        again.Load();
        QVERIFY(again.snapToLayers);
        QVERIFY(table.Run(ID_SNAP));
        CAppSettings off(kit.store);
        off.Load();
        QVERIFY(!off.snapToLayers);
    }

    // Hovering reads the picture's own pixel and the composite there; the
    // readout changes nothing in the document.
    void readoutUnderThePointer() {
        CanvasKit kit;
        const QImage picture = render::Pixels(4, 2,
                                              {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                                               0xFF00FFFF, 0xFFFF00FF, 0xFF808080, 0xFF102030});
        kit.AddImage(picture, {10, 20});
        // The flip makes the readout map document points back through the mirror.
        kit.doc.DoEdit(nullptr, HINT_PROPERTIES, [](CKLayerList& list) {
            auto& layer = static_cast<CKLayerI&>(*list.layers[1]);
            layer.flipHorizontal = true;
        });
        const int steps = kit.Steps();
        std::optional<CPixelReadout> seen;
        connect(&kit.Ctrl(), &COvrelaCtrl::pointerReadout, this,
                [&](const CPixelReadout& readout) { seen = readout; });
        // Document (11, 21) is local (1, 1) in the picture at (10, 20). Flipped horizontally in a
        // 4-wide picture, x becomes 4 - 1 - 1 = 2, so the source is (2, 1), entry 1·4 + 2 = 6 of
        // the pixels, 0xFF808080. The composite matches because the opaque picture is on top
        // there.
        kit.Hover(kit.At(11, 21));
        QVERIFY(seen);
        QCOMPARE(seen->doc, QPoint(11, 21));
        QCOMPARE(seen->layers.size(), size_t(2));
        QCOMPARE(seen->layers[0].source, QPoint(2, 1));
        QCOMPARE(seen->layers[0].colour, std::optional<QRgb>(0xFF808080));
        QCOMPARE(seen->composite, std::optional<QRgb>(0xFF808080));
        QCOMPARE(kit.Steps(), steps);
    }

    void firstPicturesFit_data() {
        QTest::addColumn<bool>("emptyBefore");
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<bool>("fitted");
        QTest::newRow("large into an empty project") << true << QSize(2000, 1500) << true;
        QTest::newRow("small into an empty project") << true << QSize(100, 80) << false;
        QTest::newRow("large into a project with a layer") << false << QSize(2000, 1500) << false;
    }
    void firstPicturesFit() {
        QFETCH(bool, emptyBefore);
        QFETCH(QSize, pictureSize);
        QFETCH(bool, fitted);
        CanvasKit kit;
        // With this row, the project already holds a layer before the picture comes in.
        if (!emptyBefore)
            kit.AddFill({0, 0, 50, 50});
        const float before = kit.Ctrl().Geometry().Factor();
        kit.AddImage(render::Surface(pictureSize.width(), pictureSize.height(), 0xFF336699));
        const float after = kit.Ctrl().Geometry().Factor();
        // The factor drops only for a large picture added to an empty project. A small picture, or
        // one added after an existing layer, leaves the zoom as it was.
        QCOMPARE(after < before, fitted);
        // A fitted canvas needs no scrolling on either axis.
        if (fitted)
            QVERIFY(!(kit.Ctrl().Geometry().MaxScroll(ScrollAxis::Horizontal) > 0 ||
                      kit.Ctrl().Geometry().MaxScroll(ScrollAxis::Vertical) > 0));
    }
};

VITRELLE_TEST(TestSnapAndReadout);
#include "tst_SnapAndReadout.moc"
