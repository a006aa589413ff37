/*
 * Checks the canvas's hit testing and cursor choice on small layer lists built in memory. Each
 * test builds a CKLayerList of Fill or Image layers, sets its selection or pivot fields, turns
 * document points into client points at 100 % through At100 and Client, and compares the
 * CHitRecord that HitTest returns. Data-driven slots pair a _data table with a test that fetches
 * its rows; CHitRecord is made a metatype and given a QTest printer so it can be a column and a
 * compared value. Cursor tests map hit codes and rotations through TurnedHandleCursor, HoverCursor
 * and CCanvasCursors to Qt cursor shapes.
 */
#include "common/LayerFixtures.h"
#include "common/TestRegistry.h"

#include "canvas/CanvasCursors.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/HitTest.h"

#include <QTest>

using namespace fixtures;

namespace {

// At 100 % without scrolling a document point lies 8 pixels inside the client.
CCanvasGeometry At100(const CKLayerList& list) {
    CCanvasGeometry geometry;
    geometry.Resize({600, 400});
    // Scroll ranges follow the list's canvas size, so a geometry built after the layers are added
    // places the canvas the same way for every test.
    geometry.UpdateScrollRanges(list.GetCanvasSize());
    return geometry;
}

QPoint Client(int docX, int docY) {
    return {docX + 8, docY + 8};
}

CHitRecord Hit(CKLayerList& list, QPoint client, bool preferSelected = true,
               bool hitInteriorOnSel = true) {
    // Only the hit record is kept; both flags default to true, the case most rows test.
    return HitTest(list, At100(list), client, preferSelected, hitInteriorOnSel).hit;
}

// [canvas, A, B]: A at (0, 0) 100 × 100 behind B at (50, 50) 100 × 100.
LayerListPtr Overlapping() {
    auto list = std::make_shared<CKLayerList>(nullptr);
    list->layers.push_back(Fill(0, 0, 100, 100, "A"));
    list->layers.push_back(Fill(50, 50, 100, 100, "B"));
    return list;
}

} // namespace

// Needed so QTest::addColumn<CHitRecord> can hold hit records in a data table.
Q_DECLARE_METATYPE(CHitRecord)

namespace QTest {
// QCOMPARE prints mismatching hit records through this; QTest frees the returned string with
// delete[], hence qstrdup.
template <> char* toString(const CHitRecord& hit) {
    return qstrdup(QStringLiteral("(kind %1, index %2, code %3, rotation %4)")
                       .arg(hit.kind)
                       .arg(hit.index)
                       .arg(hit.code)
                       .arg(hit.rotation)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

// What lies under the pointer: handles of the one selected layer, bodies,
// the pivot marker, and the cursors shown for them.
class TestHitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void handleCodes_data() {
        QTest::addColumn<QPoint>("doc");
        QTest::addColumn<CHitRecord>("expected");
        // The layer covers document pixels 100 .. 149 by 100 .. 139; beside it
        // lies the canvas.
        const auto handle = [](int code) { return CHitRecord{HitHandle, 1, code, 0}; };
        const CHitRecord inside{HitBody, 1, CodeInside, 0};
        const CHitRecord canvas{HitBody, 0, CodeInside, 0};
        // Together these rows show the grab margin: 4 pixels outside the left edge still hits its
        // handle, 5 hits the canvas behind; (125, 103) is 3 pixels inside the top edge and still
        // its handle.
        QTest::newRow("left edge") << QPoint(100, 120) << handle(CodeLeft);
        QTest::newRow("4 pixels outside the left edge") << QPoint(96, 120) << handle(CodeLeft);
        QTest::newRow("5 pixels outside") << QPoint(95, 120) << canvas;
        QTest::newRow("top-left") << QPoint(100, 100) << handle(CodeTopLeft);
        QTest::newRow("top") << QPoint(125, 103) << handle(CodeTop);
        QTest::newRow("top-right") << QPoint(149, 100) << handle(CodeTopRight);
        QTest::newRow("right") << QPoint(151, 120) << handle(CodeRight);
        QTest::newRow("bottom-right") << QPoint(149, 139) << handle(CodeBottomRight);
        QTest::newRow("bottom") << QPoint(125, 139) << handle(CodeBottom);
        QTest::newRow("bottom-left") << QPoint(100, 139) << handle(CodeBottomLeft);
        QTest::newRow("inside") << QPoint(125, 120) << inside;
        // (160, 100) lies 11 pixels right of the last column 149, beyond the margin, so the top
        // edge's handle does not reach it.
        QTest::newRow("beside the top edge's run") << QPoint(160, 100) << canvas;
    }
    void handleCodes() {
        QFETCH(QPoint, doc);
        QFETCH(CHitRecord, expected);
        auto list = std::make_shared<CKLayerList>(nullptr);
        list->layers.push_back(Fill(100, 100, 50, 40));
        list->layers.push_back(Fill(200, 200, 10, 10)); // keeps the canvas larger than the layer
        // A single selected layer is what gives the layer handles at all.
        list->selection = {1};
        QCOMPARE(Hit(*list, Client(doc.x(), doc.y())), expected);
    }

    // Seven pixels wide: the middle column is as near the left edge as the
    // right one, and a tie goes to the right (and to the bottom).
    void tiesGoToTheFarEdge_data() {
        QTest::addColumn<QPoint>("doc");
        QTest::addColumn<int>("code");
        // Columns 0 .. 6: column 3 is 3 from column 0 and 3 from column 6, and the tie gives the
        // right edge; column 2 is nearer the left.
        QTest::newRow("middle column") << QPoint(3, 20) << int(CodeRight);
        QTest::newRow("left of the middle") << QPoint(2, 20) << int(CodeLeft);
        QTest::newRow("middle row") << QPoint(30, 3) << int(CodeBottom);
        QTest::newRow("above the middle") << QPoint(30, 2) << int(CodeTop);
    }
    void tiesGoToTheFarEdge() {
        QFETCH(QPoint, doc);
        QFETCH(int, code);
        auto list = std::make_shared<CKLayerList>(nullptr);
        list->layers.push_back(Fill(0, 0, 7, 40));
        list->layers.push_back(Fill(20, 0, 40, 7));
        // Points with x below 10 probe the narrow column layer, the rest the short row layer, so
        // each row is tested against the layer whose ties it covers.
        list->selection = {uint32_t(doc.x() < 10 ? 1 : 2)};
        QCOMPARE(Hit(*list, Client(doc.x(), doc.y())).code, code);
    }

    void handlesOnlyForOneSelectedLayer_data() {
        QTest::addColumn<std::vector<uint32_t>>("selection");
        QTest::addColumn<int>("kind");
        QTest::newRow("one") << std::vector<uint32_t>{1} << int(HitHandle);
        QTest::newRow("two") << std::vector<uint32_t>{1, 2} << int(HitBody);
        // The canvas at index 0 beside layer 1 leaves one layer selected, so the handle remains.
        QTest::newRow("the canvas does not count beside a layer")
            << std::vector<uint32_t>{0, 1} << int(HitHandle);
    }
    void handlesOnlyForOneSelectedLayer() {
        QFETCH(std::vector<uint32_t>, selection);
        QFETCH(int, kind);
        auto list = std::make_shared<CKLayerList>(nullptr);
        list->layers.push_back(Fill(10, 10, 100, 100));
        list->layers.push_back(Fill(200, 10, 100, 100));
        list->selection = selection;
        // Document (10, 50) lies on layer 1's left edge, so the kind alone shows whether handles
        // were offered.
        const CHitRecord hit = Hit(*list, Client(10, 50));
        QCOMPARE(hit.kind, kind);
        QCOMPARE(hit.index, 1);
    }

    void canvasAloneHasHandlesOnItsExtent() {
        auto list = std::make_shared<CKLayerList>(nullptr);
        list->layers.push_back(Fill(0, 0, 100, 50));
        list->selection = {0};
        // x 99 is the last column of the 100-wide extent; y 52 lies 3 pixels below the last row
        // 49, inside the grab margin.
        QCOMPARE(Hit(*list, Client(99, 20)), (CHitRecord{HitHandle, 0, CodeRight, 0}));
        QCOMPARE(Hit(*list, Client(50, 52)), (CHitRecord{HitHandle, 0, CodeBottom, 0}));
    }

    void selectedLayerBehindAnother_data() {
        QTest::addColumn<bool>("hitInteriorOnSel");
        QTest::addColumn<bool>("preferSelected");
        QTest::addColumn<int>("index");
        // (75, 75) lies in both A and B; only with both flags on does the selected A behind win.
        QTest::newRow("the selected layer") << true << true << 1;
        QTest::newRow("older programs take the front layer") << false << true << 2;
        QTest::newRow("second test at a press") << true << false << 2;
    }
    void selectedLayerBehindAnother() {
        QFETCH(bool, hitInteriorOnSel);
        QFETCH(bool, preferSelected);
        QFETCH(int, index);
        const LayerListPtr list = Overlapping();
        list->selection = {1};
        const CHitRecord hit = Hit(*list, Client(75, 75), preferSelected, hitInteriorOnSel);
        QCOMPARE(hit, (CHitRecord{HitBody, index, CodeInside, 0}));
    }

    void bodiesFrontToBack() {
        const LayerListPtr list = Overlapping();
        // (25, 25) is only in A; (140, 20) is outside both layers but inside the canvas, so it
        // hits the canvas body.
        QCOMPARE(Hit(*list, Client(75, 75)).index, 2);
        QCOMPARE(Hit(*list, Client(25, 25)).index, 1);
        QCOMPARE(Hit(*list, Client(140, 20)), (CHitRecord{HitBody, 0, CodeInside, 0}));
        // Left of the canvas nothing is hit, and the record stays default.
        QCOMPARE(Hit(*list, Client(-3, 20)), CHitRecord{});
        // The selected layers come first, the front one of them first.
        list->layers.push_back(Fill(60, 60, 10, 10));
        list->selection = {1, 2};
        // The new layer 3 covers (65, 65) along with A and B; among the selected A and B the front
        // one, 2, wins, while turning off the interior-on-selection flag gives the front layer 3.
        QCOMPARE(Hit(*list, Client(65, 65)).index, 2);
        QCOMPARE(Hit(*list, Client(65, 65), true, false).index, 3);
    }

    void pivotMarker_data() {
        QTest::addColumn<bool>("placed");
        QTest::addColumn<QPoint>("client");
        QTest::addColumn<int>("code");
        // The pivot at (50, 60) has its lines through client (58, 68).
        QTest::newRow("placing: anywhere") << false << QPoint(300, 300) << int(CodePlacePivot);
        // 62 is 4 right of the vertical line at 58, while y 200 is far from 68.
        QTest::newRow("vertical line") << true << QPoint(62, 200) << int(CodePivotVertical);
        QTest::newRow("horizontal line") << true << QPoint(300, 64) << int(CodePivotHorizontal);
        // 3 pixels off each line hits the centre; (63, 73) is 5 off each and falls back to the
        // body.
        QTest::newRow("centre") << true << QPoint(55, 71) << int(CodePivotCentre);
        QTest::newRow("away from both") << true << QPoint(63, 73) << int(CodeInside);
    }
    void pivotMarker() {
        QFETCH(bool, placed);
        QFETCH(QPoint, client);
        QFETCH(int, code);
        auto list = std::make_shared<CKLayerList>(nullptr);
        list->layers.push_back(Fill(0, 0, 400, 400));
        list->pivotMode = true;
        list->pivotPlaced = placed;
        list->pivotX = 50;
        list->pivotY = 60;
        const CHitRecord hit = Hit(*list, client);
        QCOMPARE(hit.code, code);
        // Only a miss of the marker reports a body; any pivot code comes with the pivot kind.
        QCOMPARE(hit.kind, code == CodeInside ? int(HitBody) : int(HitPivot));
    }

    // A picture 100 × 50 turned a quarter clockwise: its left edge lies on top.
    void turnedLayerHandles() {
        auto list = std::make_shared<CKLayerList>(nullptr);
        const auto image = Image(100, 50);
        // Rotation is in hundredths of a degree, as the cursor rows' names show: 9000 is a quarter
        // turn.
        image->rotation = 9000;
        list->layers.push_back(image);
        list->selection = {1};
        // Client (57, -16) is document (49, -24), above the unturned picture; the hit carries the
        // rotation so the cursor can be turned with it.
        const CHitRecord top = Hit(*list, {57, -16});
        QCOMPARE(top, (CHitRecord{HitHandle, 1, CodeLeft, 9000}));
        QCOMPARE(TurnedHandleCursor(top.code, top.rotation), int(CursorSizeNS));
        // The unturned corner (0, 0) lies outside the turned picture, on the canvas.
        QCOMPARE(Hit(*list, Client(2, 2)).index, 0);
    }

    void turnedCursors_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<float>("rotation");
        QTest::addColumn<Qt::CursorShape>("shape");
        QTest::newRow("right edge") << int(CodeRight) << 0.0f << Qt::SizeHorCursor;
        QTest::newRow("right edge at 45°") << int(CodeRight) << 4500.0f << Qt::SizeFDiagCursor;
        QTest::newRow("right edge at -45°") << int(CodeRight) << -4500.0f << Qt::SizeBDiagCursor;
        QTest::newRow("left edge at 90°") << int(CodeLeft) << 9000.0f << Qt::SizeVerCursor;
        QTest::newRow("top edge at -90°") << int(CodeTop) << -9000.0f << Qt::SizeHorCursor;
        // 36000 is a whole turn, so the corner keeps its unturned diagonal cursor.
        QTest::newRow("top-left, a whole turn")
            << int(CodeTopLeft) << 36000.0f << Qt::SizeFDiagCursor;
        // The bottom-left diagonal turned 45° lies flat, giving the horizontal cursor.
        QTest::newRow("bottom-left at 45°") << int(CodeBottomLeft) << 4500.0f << Qt::SizeHorCursor;
        // 100000 is two whole turns plus 280°, within 10° of a quarter turn back, so the bottom
        // edge's vertical cursor becomes horizontal.
        QTest::newRow("bottom at 1000°") << int(CodeBottom) << 100000.0f << Qt::SizeHorCursor;
    }
    void turnedCursors() {
        QFETCH(int, code);
        QFETCH(float, rotation);
        QFETCH(Qt::CursorShape, shape);
        const CCanvasCursors cursors;
        QCOMPARE(cursors.At(TurnedHandleCursor(code, rotation)).shape(), shape);
    }

    void hoverCursors_data() {
        QTest::addColumn<QPoint>("doc");
        QTest::addColumn<Qt::CursorShape>("shape");
        // B (50 .. 149) is selected: its inside shows the move cursor, while (20, 20) lies only in
        // the unselected A and gets the arrow.
        QTest::newRow("the selected layer") << QPoint(100, 100) << Qt::SizeAllCursor;
        QTest::newRow("another layer") << QPoint(20, 20) << Qt::ArrowCursor;
        QTest::newRow("the selected layer's right edge") << QPoint(149, 100) << Qt::SizeHorCursor;
        // (-6, -6) is off the canvas and past the grab margin, so nothing is under the pointer.
        QTest::newRow("nothing") << QPoint(-6, -6) << Qt::ArrowCursor;
    }
    void hoverCursors() {
        QFETCH(QPoint, doc);
        QFETCH(Qt::CursorShape, shape);
        const LayerListPtr list = Overlapping();
        list->selection = {2};
        const CHitRecord hit = Hit(*list, Client(doc.x(), doc.y()));
        const CCanvasCursors cursors;
        QCOMPARE(cursors.At(HoverCursor(hit, *list)).shape(), shape);
    }

    void pivotCursorsAreDrawn() {
        const CCanvasCursors cursors;
        // The loop relies on the pivot codes from CodePlacePivot to CodePivotCentre being
        // consecutive; each must be a drawn bitmap cursor with a pixmap.
        for (int code = CodePlacePivot; code <= CodePivotCentre; ++code) {
            QCOMPARE(cursors.At(code).shape(), Qt::BitmapCursor);
            QVERIFY(!cursors.At(code).pixmap().isNull());
        }
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this source file.
VITRELLE_TEST(TestHitTest);
#include "tst_HitTest.moc"
