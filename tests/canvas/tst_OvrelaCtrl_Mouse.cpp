/*
 * Exercises the canvas control's left-button handling end to end on a CanvasKit: the click-or-drag
 * threshold, moving and Ctrl-copying layers, resize handles on fills and pictures with and without
 * a pivot, dragging the canvas's own edges, the rubber band, placing and dragging the pivot,
 * ending a drag early, and what hovering reports. Tests give positions in document pixels, convert
 * them with kit.At, press, move and release through the kit, and then check layer rectangles, the
 * selection and the undo step count. HandlePoint and PlacePivot prepare the grab points and pivots
 * these checks start from.
 */
#include "CanvasFixtures.h"
#include "common/TestRegistry.h"

#include "exchange/LayerCommands.h"

#include <QSignalSpy>

using namespace fixtures;

namespace {

// The document pixel a handle is grabbed at: on the edge, a quarter along it,
// so that it stays clear of a pivot placed at the layer's centre.
QPoint HandlePoint(const QRect& r, int code) {
    // Right and bottom are the last pixels inside the rectangle: for (100, 100, 60, 40) they are
    // 159 and 139, and the quarter points are x 115 and y 110.
    const int left = r.x();
    const int right = r.x() + r.width() - 1;
    const int top = r.y();
    const int bottom = r.y() + r.height() - 1;
    const int alongX = r.x() + r.width() / 4;
    const int alongY = r.y() + r.height() / 4;
    switch (code) {
    case CodeLeft:
        return {left, alongY};
    case CodeTopLeft:
        return {left, top};
    case CodeTop:
        return {alongX, top};
    case CodeTopRight:
        return {right, top};
    case CodeRight:
        return {right, alongY};
    case CodeBottomRight:
        return {right, bottom};
    case CodeBottom:
        return {alongX, bottom};
    // CodeBottomLeft and any code not listed fall here and get the bottom-left corner pixel.
    default:
        return {left, bottom};
    }
}

std::vector<uint32_t> Selection(const CanvasKit& kit) {
    return kit.List()->selection;
}

// Turns the pivot tool on and sets the point in a single DoEdit, before the tests record their
// undo step count.
void PlacePivot(CanvasKit& kit, KPointF at) {
    kit.doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
        list.pivotMode = true;
        list.SetPivotPoint(at);
    });
}

} // namespace

// The left button on the real canvas: clicks, moves and copies, handles,
// the canvas's edges, the rubber band and the pivot, each drag one undo step.
class TestOvrelaCtrl_Mouse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clickOrDrag_data() {
        QTest::addColumn<QPoint>("movement");
        QTest::addColumn<bool>("dragged");
        QTest::newRow("one pixel is a click") << QPoint(1, 0) << false;
        QTest::newRow("one pixel both ways is a click") << QPoint(-1, 1) << false;
        QTest::newRow("two pixels start a drag") << QPoint(2, 0) << true;
        QTest::newRow("two pixels up") << QPoint(0, -2) << true;
    }
    // The press on the fill selects it. Movement of at most one pixel per axis stays a click,
    // while two pixels open an edit while the button is still down, and a plain move never runs as
    // a live edit. Only a drag shifts the layer by the movement and adds one undo step.
    void clickOrDrag() {
        QFETCH(QPoint, movement);
        QFETCH(bool, dragged);
        CanvasKit kit;
        kit.AddFill({20, 20, 50, 50});
        const int steps = kit.Steps();
        const QPoint from = kit.At(45, 45);
        kit.Press(from);
        QVERIFY(kit.view->focusWidget() == &kit.Ctrl());
        kit.MoveTo(from + movement);
        QCOMPARE(kit.doc.editOpen, dragged);
        QCOMPARE(kit.doc.liveEdit, 0);
        kit.Release(from + movement);
        QCOMPARE(RectOf(*kit.Layer(1)).topLeft(), QPoint(20, 20) + (dragged ? movement : QPoint()));
        QCOMPARE(kit.Steps(), steps + (dragged ? 1 : 0));
        QCOMPARE(Selection(kit), std::vector<uint32_t>{1});
        QVERIFY(!kit.doc.editOpen);
        QCOMPARE(kit.doc.IsModified(), true);
    }

    // Enlarged, the pointer moves a few screen pixels before anything moves a
    // whole canvas pixel: such a drag changes nothing, so it is no undo step
    // and leaves a saved document unmodified. One canvas pixel more is a step.
    void aDragThatMovesNothingIsNoStep_data() {
        QTest::addColumn<QString>("grab");
        QTest::addColumn<int>("pixels"); // screen pixels at 300 %
        QTest::addColumn<bool>("changed");
        for (const char* grab : {"body", "handle", "pivot"}) {
            QTest::addRow("%s, two pixels", grab) << QString::fromLatin1(grab) << 2 << false;
            QTest::addRow("%s, three pixels", grab) << QString::fromLatin1(grab) << 3 << true;
        }
    }
    // ZoomAt(5) sets a factor of 3, so 2 screen pixels are two thirds of a document pixel and move
    // nothing, while 3 are exactly one. The body is grabbed at (30, 30), the right edge at x 69
    // (20 + 50 - 1), and the pivot's vertical line at x 40.
    void aDragThatMovesNothingIsNoStep() {
        QFETCH(QString, grab);
        QFETCH(int, pixels);
        QFETCH(bool, changed);
        CanvasKit kit;
        kit.AddFill({20, 20, 50, 50});
        kit.Select({1});
        if (grab == u"pivot")
            PlacePivot(kit, {40, 40});
        kit.Ctrl().ZoomAt(5, QPoint(0, 0));
        QCOMPARE(kit.Ctrl().Geometry().Factor(), 3.0f);
        // Marking the state saved and refreshing makes IsModified start false, so only a change
        // that really happened can set it.
        kit.doc.undo->MarkSaved();
        kit.doc.RefreshModified();
        const int steps = kit.Steps();
        const QPoint from = grab == u"body"     ? kit.At(30, 30)
                            : grab == u"handle" ? kit.At(69, 30)
                                                : kit.At(40, 30); // the pivot's vertical line
        kit.Drag(from, from + QPoint(pixels, 0));
        QCOMPARE(kit.Steps(), steps + (changed ? 1 : 0));
        QCOMPARE(kit.doc.IsModified(), changed);
        const QRect moved = RectOf(*kit.Layer(1));
        // A pivot grab never moves the layer, so for that row only pivotX is expected to change.
        QCOMPARE(moved != QRect(20, 20, 50, 50), changed && grab != u"pivot");
        if (grab == u"pivot")
            QCOMPARE(kit.List()->pivotX != 40, changed);
    }

    // The drag is (+100, +50) in document pixels, so (20, 20) goes to (120, 70); a single Undo
    // restores it, which shows the whole drag was one step.
    void moveIsOneUndoStep() {
        CanvasKit kit;
        kit.AddFill({20, 20, 50, 50});
        const int steps = kit.Steps();
        kit.Drag(kit.At(30, 30), kit.At(130, 80));
        QCOMPARE(RectOf(*kit.Layer(1)), QRect(120, 70, 50, 50));
        QCOMPARE(kit.Steps(), steps + 1);
        kit.doc.Undo();
        QCOMPARE(RectOf(*kit.Layer(1)), QRect(20, 20, 50, 50));
    }

    // A is selected and lies behind B where the press lands.
    void pressOnSelectedLayerBehindAnother_data() {
        QTest::addColumn<bool>("hitInteriorOnSel");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QPoint>("movement");
        QTest::addColumn<QPoint>("positions"); // of A and B along x
        QTest::addColumn<std::vector<uint32_t>>("selection");
        QTest::newRow("the selected layer is dragged")
            << true << false << QPoint(10, 0) << QPoint(10, 50) << std::vector<uint32_t>{1};
        QTest::newRow("a click selects the front layer")
            << true << false << QPoint() << QPoint(0, 50) << std::vector<uint32_t>{2};
        QTest::newRow("a Ctrl+click adds the front layer")
            << true << true << QPoint() << QPoint(0, 50) << std::vector<uint32_t>{1, 2};
        QTest::newRow("older programs drag the front layer")
            << false << false << QPoint(10, 0) << QPoint(0, 60) << std::vector<uint32_t>{2};
        QTest::newRow("older programs select the front layer at once")
            << false << false << QPoint() << QPoint(0, 50) << std::vector<uint32_t>{2};
    }
    // A (0, 0, 100, 100) is index 1 and B (50, 50, 100, 100) is index 2, so (75, 75) hits both.
    // With hitInteriorOnSel, a drag moves the selected A to x 10, a plain click selects B instead,
    // and a Ctrl click adds B. Without it, B is picked at the press, so even a drag moves B, from
    // x 50 to 60.
    void pressOnSelectedLayerBehindAnother() {
        QFETCH(bool, hitInteriorOnSel);
        QFETCH(bool, ctrl);
        QFETCH(QPoint, movement);
        QFETCH(QPoint, positions);
        QFETCH(std::vector<uint32_t>, selection);
        CanvasKit kit;
        kit.settings.hitInteriorOnSel = hitInteriorOnSel;
        kit.AddFill({0, 0, 100, 100});
        kit.AddFill({50, 50, 100, 100});
        kit.Select({1});
        const Qt::KeyboardModifiers keys = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        kit.Drag(kit.At(75, 75), kit.At(75, 75) + movement, keys);
        // The expected QPoint packs A's x and B's x.
        QCOMPARE(QPoint(kit.Layer(1)->x, kit.Layer(2)->x), positions);
        QCOMPARE(Selection(kit), selection);
    }

    // Ctrl+press adds B to the selection; a Ctrl drag leaves clones of A and B
    // in place and moves A and B in front of everything, selected.
    void ctrlDragCopies() {
        // (115, 25) is inside B, which spans x 100 to 129, so the Ctrl press adds B to the
        // selection {1}. After the 50-pixel drag down there are six layers: indices 1 to 3 keep
        // the starting rectangles, and the moved A and B sit at indices 4 and 5 at y 60. One Undo
        // brings the count back to four.
        CanvasKit kit;
        kit.AddFill({10, 10, 30, 30});
        kit.AddFill({100, 10, 30, 30});
        kit.AddFill({200, 200, 30, 30});
        kit.Select({1});
        const int steps = kit.Steps();
        // Tells the control that Ctrl is already down before the press.
        SendAppMessage(&kit.Ctrl(), CtrlKeyChangedMessage{bool(1)});
        kit.Drag(kit.At(115, 25), kit.At(115, 75), Qt::ControlModifier);
        const LayerListPtr list = kit.List();
        QCOMPARE(list->Count(), 6);
        QCOMPARE(RectOf(*list->layers[1]), QRect(10, 10, 30, 30));
        QCOMPARE(RectOf(*list->layers[2]), QRect(100, 10, 30, 30));
        QCOMPARE(RectOf(*list->layers[3]), QRect(200, 200, 30, 30));
        QCOMPARE(RectOf(*list->layers[4]), QRect(10, 60, 30, 30));
        QCOMPARE(RectOf(*list->layers[5]), QRect(100, 60, 30, 30));
        QCOMPARE(Selection(kit), (std::vector<uint32_t>{4, 5}));
        QCOMPARE(kit.Steps(), steps + 1);
        kit.doc.Undo();
        QCOMPARE(kit.List()->Count(), 4);
        QCOMPARE(RectOf(*kit.Layer(2)), QRect(100, 10, 30, 30));
    }

    // The Ctrl key switches between copying and moving the moment it changes,
    // also for the first change after Ctrl went down between drags.
    void ctrlSwitchesMidDrag_data() {
        QTest::addColumn<bool>("startWithCtrl");
        QTest::newRow("Ctrl released") << true;
        QTest::newRow("Ctrl pressed") << false;
    }
    // Both fills are selected and the drag starts inside B. Starting with Ctrl, the first 20-pixel
    // move makes two clones (5 layers); flipping Ctrl by message alone, without a mouse move,
    // removes them (3), and the other row does the reverse. The final 40-pixel move leaves the
    // last two layers at y 10 + 40 = 50, selected as {1, 2} after a move or {3, 4} after a copy.
    void ctrlSwitchesMidDrag() {
        QFETCH(bool, startWithCtrl);
        CanvasKit kit;
        kit.AddFill({10, 10, 30, 30});
        kit.AddFill({100, 10, 30, 30});
        const Qt::KeyboardModifiers first = startWithCtrl ? Qt::ControlModifier : Qt::NoModifier;
        const Qt::KeyboardModifiers then = startWithCtrl ? Qt::NoModifier : Qt::ControlModifier;
        kit.Select({1, 2});
        SendAppMessage(&kit.Ctrl(), CtrlKeyChangedMessage{bool(startWithCtrl)});
        const QPoint from = kit.At(115, 25);
        kit.Press(from, first);
        kit.MoveTo(from + QPoint(0, 20), first);
        QCOMPARE(kit.List()->Count(), startWithCtrl ? 5 : 3);

        SendAppMessage(&kit.Ctrl(), CtrlKeyChangedMessage{bool(!startWithCtrl)});
        QCOMPARE(kit.List()->Count(), startWithCtrl ? 3 : 5);
        kit.MoveTo(from + QPoint(0, 40), then);
        kit.Release(from + QPoint(0, 40), then);
        const LayerListPtr list = kit.List();
        QCOMPARE(list->Count(), startWithCtrl ? 3 : 5);
        QCOMPARE(RectOf(*list->layers[list->Count() - 1]), QRect(100, 50, 30, 30));
        QCOMPARE(RectOf(*list->layers[list->Count() - 2]), QRect(10, 50, 30, 30));
        QCOMPARE(Selection(kit),
                 startWithCtrl ? (std::vector<uint32_t>{1, 2}) : (std::vector<uint32_t>{3, 4}));
    }

    // A fill keeps at least 4 on the dragged axis, with the opposite edge fixed: the left edge of
    // 100..159 pushed 100 right stops at x 156, width 4. For a picture, the scale is its size over
    // its natural size, and an edge handle ignores the other axis: right +50 gives 150 / 100 =
    // 1.5, and top +30 gives height 70 and 0.7.
    void handles_data() {
        QTest::addColumn<bool>("image");
        QTest::addColumn<QRect>("start");
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<bool>("pivot"); // placed at the picture's centre
        QTest::addColumn<int>("code");
        QTest::addColumn<QPoint>("movement");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<QPointF>("scales");

        const QRect fill(100, 100, 60, 40);
        const QSize none;
        const QPointF unscaled(1, 1);
        QTest::newRow("fill, left") << false << fill << none << false << int(CodeLeft)
                                    << QPoint(10, 5) << QRect(110, 100, 50, 40) << unscaled;
        QTest::newRow("fill, left past the right edge stops at 4")
            << false << fill << none << false << int(CodeLeft) << QPoint(100, 0)
            << QRect(156, 100, 4, 40) << unscaled;
        QTest::newRow("fill, top") << false << fill << none << false << int(CodeTop)
                                   << QPoint(0, -20) << QRect(100, 80, 60, 60) << unscaled;
        QTest::newRow("fill, right past the left edge stops at 4")
            << false << fill << none << false << int(CodeRight) << QPoint(-100, 0)
            << QRect(100, 100, 4, 40) << unscaled;
        QTest::newRow("fill, bottom") << false << fill << none << false << int(CodeBottom)
                                      << QPoint(0, -50) << QRect(100, 100, 60, 4) << unscaled;
        QTest::newRow("fill, top-left") << false << fill << none << false << int(CodeTopLeft)
                                        << QPoint(-10, -10) << QRect(90, 90, 70, 50) << unscaled;
        QTest::newRow("fill, top-right") << false << fill << none << false << int(CodeTopRight)
                                         << QPoint(5, 5) << QRect(100, 105, 65, 35) << unscaled;
        QTest::newRow("fill, bottom-right")
            << false << fill << none << false << int(CodeBottomRight) << QPoint(15, 10)
            << QRect(100, 100, 75, 50) << unscaled;
        QTest::newRow("fill, bottom-left") << false << fill << none << false << int(CodeBottomLeft)
                                           << QPoint(5, 5) << QRect(105, 100, 55, 45) << unscaled;

        QTest::newRow("picture, right edge scales across")
            << true << QRect(50, 50, 100, 100) << QSize(100, 100) << false << int(CodeRight)
            << QPoint(50, 7) << QRect(50, 50, 150, 100) << QPointF(1.5, 1);
        QTest::newRow("picture, top edge scales down")
            << true << QRect(50, 50, 100, 100) << QSize(100, 100) << false << int(CodeTop)
            << QPoint(3, 30) << QRect(50, 80, 100, 70) << QPointF(1, 0.7);
        // In these two corner rows, the axis with the larger relative change drives and the aspect
        // is kept: on 200 x 100, +50 in x is 1.25 against 1, giving 250 x 125, while +50 in y is
        // 1.5, giving 300 x 150.
        QTest::newRow("picture, the width drives the corner")
            << true << QRect(100, 100, 200, 100) << QSize(200, 100) << false << int(CodeBottomRight)
            << QPoint(50, 0) << QRect(100, 100, 250, 125) << QPointF(1.25, 1.25);
        QTest::newRow("picture, the height drives the corner")
            << true << QRect(100, 100, 200, 100) << QSize(200, 100) << false << int(CodeBottomRight)
            << QPoint(0, 50) << QRect(100, 100, 300, 150) << QPointF(1.5, 1.5);
        // The top-left handle pushed past the far corner stops at height 4: the scale is 4 / 100 =
        // 0.04 and the width 400 × 0.04 = 16, with the corner (500, 200) kept, hence (484, 196).
        QTest::newRow("picture, 400 x 100 top-left corner stops at 16 x 4")
            << true << QRect(100, 100, 400, 100) << QSize(400, 100) << false << int(CodeTopLeft)
            << QPoint(1000, 1000) << QRect(484, 196, 16, 4) << QPointF(0.04, 0.04);
        // Here the width stops at 4 instead: the scale is 4 / 400 = 0.01 and the height 100 × 0.01
        // = 1, with the top-left corner kept.
        QTest::newRow("picture, a bottom-right corner stops at 4 on the driving axis")
            << true << QRect(100, 100, 400, 100) << QSize(400, 100) << false << int(CodeBottomRight)
            << QPoint(-1000, -1000) << QRect(100, 100, 4, 1) << QPointF(0.01, 0.01);
        // A natural 100 x 100 shown at 100 x 50 has scales 1 and 0.5; the corner makes it 120 x
        // 60, multiplying both by 1.2.
        QTest::newRow("picture, unequal scales: both edges follow")
            << true << QRect(0, 0, 100, 50) << QSize(100, 100) << false << int(CodeBottomRight)
            << QPoint(20, 10) << QRect(0, 0, 120, 60) << QPointF(1.2, 0.6);

        // With the pivot at the centre (50, 50), a resize is mirrored about it: right +20 spans
        // -20..120 at scale 1.4; the left edge pushed past the pivot stops one pixel wide at x 50;
        // a corner +20 grows both axes by 40, to 140 x 140 from (-20, -20).
        QTest::newRow("pivot, the right edge grows both sides")
            << true << QRect(0, 0, 100, 100) << QSize(100, 100) << true << int(CodeRight)
            << QPoint(20, 0) << QRect(-20, 0, 140, 100) << QPointF(1.4, 1);
        QTest::newRow("pivot, the left edge stops at the pivot")
            << true << QRect(0, 0, 100, 100) << QSize(100, 100) << true << int(CodeLeft)
            << QPoint(200, 0) << QRect(50, 0, 1, 100) << QPointF(0.01, 1);
        QTest::newRow("pivot, a corner keeps the pivot's place")
            << true << QRect(0, 0, 100, 100) << QSize(100, 100) << true << int(CodeBottomRight)
            << QPoint(20, 10) << QRect(-20, -20, 140, 140) << QPointF(1.4, 1.4);
    }
    void handles() {
        QFETCH(bool, image);
        QFETCH(QRect, start);
        QFETCH(QSize, natural);
        QFETCH(bool, pivot);
        QFETCH(int, code);
        QFETCH(QPoint, movement);
        QFETCH(QRect, expected);
        QFETCH(QPointF, scales);
        CanvasKit kit;
        if (image)
            kit.AddImageShape(natural, start.topLeft(), float(start.width()) / natural.width(),
                              float(start.height()) / natural.height());
        else
            kit.AddFill(start);
        if (pivot)
            PlacePivot(
                kit, {float(start.x() + start.width() / 2), float(start.y() + start.height() / 2)});
        kit.Select({1});
        const int steps = kit.Steps();
        const QPoint from = kit.At(HandlePoint(start, code).x(), HandlePoint(start, code).y());
        // Confirms that the grab point really hits the expected handle before any drag, so a
        // failure here points at HandlePoint, not at the resize.
        QCOMPARE(kit.Ctrl().HitTest(from, true).hit.code, code);

        kit.Press(from);
        // Halfway through, liveEdit is 1: a resize runs as a live edit, unlike the plain move in
        // clickOrDrag, and it drops back to 0 after the release.
        kit.MoveTo(from + movement / 2);
        QCOMPARE(kit.doc.liveEdit, 1);
        kit.MoveTo(from + movement);
        kit.Release(from + movement);
        QCOMPARE(kit.doc.liveEdit, 0);
        const LayerPtr layer = kit.Layer(1);
        QCOMPARE(RectOf(*layer), expected);
        // Only picture layers carry scales, so fills skip this check.
        if (const auto picture = std::dynamic_pointer_cast<CKLayerI>(layer)) {
            QCOMPARE(picture->scaleX, float(scales.x()));
            QCOMPARE(picture->scaleY, float(scales.y()));
        }
        QCOMPARE(kit.Steps(), steps + 1);
    }

    // Dragging the canvas's left edge right moves everything else, the pivot
    // included, so that the new left edge becomes the origin.
    void canvasEdges_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QPoint>("movement");
        QTest::addColumn<QSize>("fixedSize");
        QTest::addColumn<bool>("autoSize");
        QTest::addColumn<QPoint>("firstLayer");
        QTest::addColumn<QPointF>("pivot");
        QTest::newRow("left edge") << int(CodeLeft) << QPoint(10, 0) << QSize(110, 120) << true
                                   << QPoint(0, 10) << QPointF(15, 45);
        QTest::newRow("top edge") << int(CodeTop) << QPoint(0, -5) << QSize(120, 125) << true
                                  << QPoint(10, 15) << QPointF(25, 50);
        QTest::newRow("right edge fixes the size")
            << int(CodeRight) << QPoint(15, 0) << QSize(135, 120) << false << QPoint(10, 10)
            << QPointF(25, 45);
    }
    // The canvas starts at 120 x 120, and Select({0}) picks it so its edges act as handles. Left
    // +10 shifts the other layers and the pivot by -10, moving (10, 10) to (0, 10) and (25, 45) to
    // (15, 45), for a size of 110 x 120. Top -5 shifts them by +5 and gives 120 x 125. Right +15
    // shifts nothing, gives 135 x 120 and turns autoSize off. pendingResize is set only while the
    // drag lasts.
    void canvasEdges() {
        QFETCH(int, code);
        QFETCH(QPoint, movement);
        QFETCH(QSize, fixedSize);
        QFETCH(bool, autoSize);
        QFETCH(QPoint, firstLayer);
        QFETCH(QPointF, pivot);
        CanvasKit kit;
        kit.AddFill({10, 10, 50, 50});
        kit.AddFill({100, 100, 20, 20});
        PlacePivot(kit, {25, 45});
        kit.Select({0});
        const int steps = kit.Steps();
        const QPoint from = kit.At(HandlePoint({0, 0, 120, 120}, code).x(),
                                   HandlePoint({0, 0, 120, 120}, code).y());
        kit.Press(from);
        kit.MoveTo(from + movement);
        QVERIFY(kit.List()->Canvas()->pendingResize);
        kit.Release(from + movement);
        const CKLayerC& canvas = *kit.List()->Canvas();
        QVERIFY(!canvas.pendingResize);
        QCOMPARE(QSize(canvas.fixedWidth, canvas.fixedHeight), fixedSize);
        QCOMPARE(canvas.autoSize, autoSize);
        QCOMPARE(RectOf(*kit.Layer(1)).topLeft(), firstLayer);
        QCOMPARE(QPointF(kit.List()->pivotX, kit.List()->pivotY), pivot);
        QCOMPARE(kit.Steps(), steps + 1);
    }

    // Layers A (20, 20), B (60, 20) and C (20, 60), 30 pixels each; the band
    // from (-5, -5) to (95, 55) holds A and B, and starts off the canvas.
    void rubberBand_data() {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<std::vector<uint32_t>>("selection");
        const std::vector<uint32_t> exactly{1, 2};
        const std::vector<uint32_t> toggled{2, 3};
        const QPoint topLeft(-5, -5), topRight(95, -5), bottomRight(95, 55), bottomLeft(-5, 55);
        QTest::newRow("down right") << topLeft << bottomRight << false << exactly;
        QTest::newRow("up left") << bottomRight << topLeft << false << exactly;
        QTest::newRow("down left") << topRight << bottomLeft << false << exactly;
        QTest::newRow("up right") << bottomLeft << topRight << false << exactly;
        QTest::newRow("down right, Ctrl") << topLeft << bottomRight << true << toggled;
        QTest::newRow("up left, Ctrl") << bottomRight << topLeft << true << toggled;
        QTest::newRow("down left, Ctrl") << topRight << bottomLeft << true << toggled;
        QTest::newRow("up right, Ctrl") << bottomLeft << topRight << true << toggled;
    }
    // The selection starts as {1, 3}, and each start point lies at -5 on some axis, off the
    // canvas, so the press hits nothing and a band is drawn in any direction. Without Ctrl, the
    // band replaces the selection with A and B; with Ctrl, it toggles them: 1 off, 2 on, 3
    // untouched, giving {2, 3}. Neither adds an undo step.
    void rubberBand() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(bool, ctrl);
        QFETCH(std::vector<uint32_t>, selection);
        CanvasKit kit;
        kit.AddFill({20, 20, 30, 30});
        kit.AddFill({60, 20, 30, 30});
        kit.AddFill({20, 60, 30, 30});
        kit.Select({1, 3});
        const int steps = kit.Steps();
        kit.Drag(kit.At(from.x(), from.y()), kit.At(to.x(), to.y()),
                 ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(Selection(kit), selection);
        QCOMPARE(kit.Steps(), steps);
        QCOMPARE(RectOf(*kit.Layer(1)), QRect(20, 20, 30, 30));
    }

    // A Ctrl click at (-5, -5), off the canvas, keeps the selection, while a plain click there
    // empties it.
    void pressOnNothingClearsTheSelection() {
        CanvasKit kit;
        kit.AddFill({20, 20, 30, 30});
        kit.Select({1});
        QTest::mouseClick(kit.Viewport(), Qt::LeftButton, Qt::ControlModifier, kit.At(-5, -5));
        QCOMPARE(Selection(kit), std::vector<uint32_t>{1});
        QTest::mouseClick(kit.Viewport(), Qt::LeftButton, {}, kit.At(-5, -5));
        QCOMPARE(Selection(kit), std::vector<uint32_t>{});
        // Inside the canvas it is the canvas that gets selected.
        QTest::mouseClick(kit.Viewport(), Qt::LeftButton, {}, kit.At(40, 10));
        QCOMPARE(Selection(kit), std::vector<uint32_t>{0});
    }

    // With the pivot tool on and no pivot yet, the press places it and the
    // same drag moves it: one undo step.
    void placingThePivot() {
        // TogglePivot turns the tool on with no pivot placed. The press alone places the pivot at
        // (40, 30), the moves carry it to (60, 50), and one Undo removes the placement entirely.
        CanvasKit kit;
        kit.AddFill({0, 0, 200, 200});
        TogglePivot(kit.doc, nullptr);
        const int steps = kit.Steps();
        kit.Press(kit.At(40, 30));
        QVERIFY(kit.List()->pivotPlaced);
        QCOMPARE(QPointF(kit.List()->pivotX, kit.List()->pivotY), QPointF(40, 30));
        kit.MoveTo(kit.At(50, 40));
        kit.MoveTo(kit.At(60, 50));
        kit.Release(kit.At(60, 50));
        QCOMPARE(QPointF(kit.List()->pivotX, kit.List()->pivotY), QPointF(60, 50));
        QCOMPARE(kit.Steps(), steps + 1);
        kit.doc.Undo();
        QVERIFY(!kit.List()->pivotPlaced);
    }

    void draggingThePivot_data() {
        QTest::addColumn<QPoint>("grab");
        QTest::addColumn<QPointF>("pivot");
        // The pivot at (100, 100) is drawn through client (108, 108).
        QTest::newRow("vertical line") << QPoint(108, 250) << QPointF(120, 100);
        QTest::newRow("horizontal line") << QPoint(250, 108) << QPointF(100, 120);
        QTest::newRow("centre") << QPoint(108, 108) << QPointF(120, 120);
    }
    // The grab is a raw client point, not converted with kit.At. A 20-pixel diagonal drag on a
    // line moves the pivot only across that line: the vertical line changes x to 120, the
    // horizontal line changes y, and the centre changes both.
    void draggingThePivot() {
        QFETCH(QPoint, grab);
        QFETCH(QPointF, pivot);
        CanvasKit kit;
        kit.AddFill({0, 0, 300, 300});
        PlacePivot(kit, {100, 100});
        const int steps = kit.Steps();
        kit.Drag(grab, grab + QPoint(20, 20));
        QCOMPARE(QPointF(kit.List()->pivotX, kit.List()->pivotY), pivot);
        QCOMPARE(kit.Steps(), steps + 1);
    }

    // Resizing a turned picture works along its own axes; placed about its new
    // centre afterwards, its undragged left edge stays where it was on screen.
    void turnedPictureKeepsItsOtherEdge() {
        // The 100 x 50 picture at (100, 100) has its centre at (149.5, 124.5) and the middle of
        // its right edge at pixel (199, 124), and both corner sets are computed with the same turn
        // of 30. The width must grow from 100 to 130, and corners 0 and 3 may move at most one
        // pixel per axis, allowing for rounding.
        CanvasKit kit;
        const auto shape = kit.AddImageShape({100, 50}, {100, 100});
        kit.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) {
            static_cast<CKLayerI&>(*list.layers[1]).rotation = 3000;
        });
        kit.Select({1});
        const auto picture = [&] { return std::static_pointer_cast<CKLayerI>(kit.Layer(1)); };
        const KCorners before = RotatedCorners(picture()->GetRectF(), 30);
        // The right edge's middle, turned with the layer.
        const KPointF grab = RotatePoint({149.5f, 124.5f}, {199, 124}, 30);
        const QPoint from = kit.At(grab.x, grab.y);
        QCOMPARE(kit.Ctrl().HitTest(from, true).hit.code, int(CodeRight));
        kit.Press(from);
        kit.MoveTo(from + QPoint(26, 15)); // 30 pixels along the layer
        // positionUndetermined stays set while dragging and is cleared on release, when the
        // picture is placed about its new centre.
        QVERIFY(picture()->positionUndetermined);
        kit.Release(from + QPoint(26, 15));
        QVERIFY(!picture()->positionUndetermined);
        QCOMPARE(picture()->width, 130);
        const KCorners after = RotatedCorners(picture()->GetRectF(), 30);
        for (int corner : {0, 3}) {
            QVERIFY2(std::abs(after[corner].x - before[corner].x) <= 1 &&
                         std::abs(after[corner].y - before[corner].y) <= 1,
                     qPrintable(QStringLiteral("corner %1 moved from (%2, %3) to (%4, %5)")
                                    .arg(corner)
                                    .arg(before[corner].x)
                                    .arg(before[corner].y)
                                    .arg(after[corner].x)
                                    .arg(after[corner].y)));
        }
    }

    // A picture too large to draw live is resized in outline: only its
    // pending geometry follows the drag until the release commits it.
    void largePictureResizesInOutline() {
        // With useLowRes off and pixelsRealTime at 100, the 100 x 100 picture takes the outline
        // path. (149, 75) is the middle of its right edge (50 + 100 - 1). Dragged 30 right, only
        // pendingWidth 130 and pendingScaleX 1.3 change, and the composite is not redrawn until
        // the release commits them to width and scaleX.
        CanvasKit kit;
        kit.settings.useLowRes = false;
        kit.settings.pixelsRealTime = 100;
        kit.AddImageShape({100, 100}, {50, 50});
        kit.Select({1});
        const QPoint from = kit.At(149, 75);
        kit.Press(from);
        kit.MoveTo(from + QPoint(30, 0));
        const auto picture = [&] { return std::static_pointer_cast<CKLayerI>(kit.Layer(1)); };
        QVERIFY(picture()->hasPendingGeometry);
        QCOMPARE(RectOf(*picture()), QRect(50, 50, 100, 100));
        QCOMPARE(picture()->pendingWidth, 130);
        QCOMPARE(picture()->pendingScaleX, 1.3f);
        QVERIFY(!kit.Ctrl().IsCompositeDirty());
        kit.Release(from + QPoint(30, 0));
        QVERIFY(!picture()->hasPendingGeometry);
        QCOMPARE(RectOf(*picture()), QRect(50, 50, 130, 100));
        QCOMPARE(picture()->scaleX, 1.3f);
    }

    // Esc, or losing the focus, ends a drag as a release would: what it
    // changed so far stays, as one undo step.
    void dragEndsEarly_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Esc") << 0;
        QTest::newRow("focus lost") << 1;
        QTest::newRow("tool chosen again") << 2;
    }
    // Rows end the drag by Esc, by losing focus, or by setting the current tool again. After 10
    // pixels, no edit, interaction or drag remains open, so the later 40-pixel move and release do
    // nothing and the fill ends at x 20 + 10 = 30, in one undo step.
    void dragEndsEarly() {
        QFETCH(int, how);
        CanvasKit kit;
        kit.AddFill({20, 20, 50, 50});
        const int steps = kit.Steps();
        const QPoint from = kit.At(45, 45);
        kit.Press(from);
        kit.MoveTo(from + QPoint(10, 0));
        if (how == 0)
            QTest::keyClick(&kit.Ctrl(), Qt::Key_Escape);
        else if (how == 1)
            kit.Ctrl().clearFocus();
        else
            kit.Ctrl().SetTool(kit.Ctrl().Tool());
        QVERIFY(!kit.doc.editOpen);
        QVERIFY(!kit.doc.InteractionOpen());
        QVERIFY(!kit.Ctrl().DragInProgress());
        kit.MoveTo(from + QPoint(40, 0));
        kit.Release(from + QPoint(40, 0));
        QCOMPARE(RectOf(*kit.Layer(1)), QRect(30, 20, 50, 50));
        QCOMPARE(kit.Steps(), steps + 1);
    }

    // Hover emits document coordinates: (30, 40) for a point from kit.At, and -6 on each axis for
    // client (2, 2); a Leave event emits noPointer for both.
    void pointerPositionGoesToTheStatusBar() {
        CanvasKit kit;
        kit.AddFill({0, 0, 100, 100});
        QSignalSpy spy(&kit.Ctrl(), &COvrelaCtrl::pointerPositionChanged);
        kit.Hover(kit.At(30, 40));
        QCOMPARE(spy.last(), (QList<QVariant>{30, 40}));
        kit.Hover(QPoint(2, 2)); // left of and above the document: -6
        QCOMPARE(spy.last(), (QList<QVariant>{-6, -6}));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(kit.Viewport(), &leave);
        QCOMPARE(spy.last(),
                 (QList<QVariant>{int(COvrelaCtrl::noPointer), int(COvrelaCtrl::noPointer)}));
    }

    // With the fill selected, its interior shows the move cursor, its last column x 119 (20 + 100
    // - 1) shows the horizontal size cursor, and a point off the canvas shows the arrow.
    void hoverShowsWhatAPressWouldDo() {
        CanvasKit kit;
        kit.AddFill({20, 20, 100, 100});
        kit.Select({1});
        kit.Hover(kit.At(60, 60));
        QCOMPARE(kit.Viewport()->cursor().shape(), Qt::SizeAllCursor);
        kit.Hover(kit.At(119, 60));
        QCOMPARE(kit.Viewport()->cursor().shape(), Qt::SizeHorCursor);
        kit.Hover(kit.At(-6, -6));
        QCOMPARE(kit.Viewport()->cursor().shape(), Qt::ArrowCursor);
    }
};

VITRELLE_TEST(TestOvrelaCtrl_Mouse);
#include "tst_OvrelaCtrl_Mouse.moc"
