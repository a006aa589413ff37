/*
 * Tests Snap. Given a list of layers and a box being dragged or resized, Snap returns the shift
 * that brings one of the box's edges or its centre onto the nearest line of another visible layer
 * or of the canvas, together with the lines it matched. Each row gives the box, the handle (rows
 * with handle 0 move the whole box), the reach, and whether A is hidden. Board builds the same
 * list for every row, and B at index 2 is passed as the dragged layer.
 */
#include "common/LayerFixtures.h"
#include "common/TestRegistry.h"

#include "edits/HandleResize.h"
#include "edits/Snapping.h"

#include <QTest>

namespace {

using Lines = std::vector<double>;

// A 1000 × 800 canvas with A (100, 100, 200 × 100) and the dragged B
// (600, 600, 50 × 50): A's lines are x 100, 200, 300 and y 100, 150, 200,
// the canvas's x 0, 500, 1000 and y 0, 400, 800.
LayerListPtr Board(bool hideA) {
    auto list = std::make_shared<CKLayerList>(nullptr);
    // With automatic sizing off, the fixed 1000 × 800 size gives the canvas lines x 0, 500, 1000
    // and y 0, 400, 800.
    list->Canvas()->autoSize = false;
    list->Canvas()->fixedWidth = 1000;
    list->Canvas()->fixedHeight = 800;
    auto a = fixtures::Fill(100, 100, 200, 100, QStringLiteral("A"));
    a->hidden = hideA;
    list->layers.push_back(a);
    list->layers.push_back(fixtures::Fill(600, 600, 50, 50, QStringLiteral("B")));
    return list;
}

} // namespace

Q_DECLARE_METATYPE(Lines)

// Where a dragged or resized box snaps, as rows of boxes against the lines of
// the other layers and the canvas.
class TestSnapping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void Snaps_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<int>("handle");
        QTest::addColumn<double>("reach");
        QTest::addColumn<bool>("hideA");
        QTest::addColumn<QPoint>("shift");
        QTest::addColumn<Lines>("guidesX");
        QTest::addColumn<Lines>("guidesY");
        // The box's left edge at 304 is 4 from A's right edge at 300, so the shift is -4.
        QTest::newRow("edge to edge") << true << QRect(304, 500, 50, 50) << 0 << 6.0 << false
                                      << QPoint(-4, 0) << Lines{300} << Lines{};
        QTest::newRow("edge to edge, from the left")
            << true << QRect(46, 500, 50, 50) << 0 << 6.0 << false << QPoint(4, 0) << Lines{100}
            << Lines{};
        // The box's centre is at (198, 147). A's centre is at (200, 150), so the shift is (2, 3).
        QTest::newRow("centre to centre") << true << QRect(173, 122, 50, 50) << 0 << 6.0 << false
                                          << QPoint(2, 3) << Lines{200} << Lines{150};
        QTest::newRow("to the canvas's edge") << true << QRect(947, 748, 50, 50) << 0 << 6.0
                                              << false << QPoint(3, 2) << Lines{1000} << Lines{800};
        // The right edge at 201 is 1 from 200, while the left edge at 97 is 3 from 100, so -1
        // wins. Across, the top at 403 is 3 from the canvas line at 400.
        QTest::newRow("the nearer line wins")
            << true << QRect(97, 403, 104, 50) << 0 << 6.0 << false << QPoint(-1, -3) << Lines{200}
            << Lines{400};
        // A distance equal to the reach still snaps. 307 in the next row is 7 away and does not.
        QTest::newRow("exactly at the reach") << true << QRect(306, 500, 50, 50) << 0 << 6.0
                                              << false << QPoint(-6, 0) << Lines{300} << Lines{};
        QTest::newRow("none beyond the distance") << true << QRect(307, 500, 50, 50) << 0 << 6.0
                                                  << false << QPoint() << Lines{} << Lines{};
        // With a reach of 12, the 7 pixels from 307 to 300 now snap.
        QTest::newRow("the reach follows the zoom")
            << true << QRect(307, 500, 50, 50) << 0 << 12.0 << false << QPoint(-7, 0) << Lines{300}
            << Lines{};
        QTest::newRow("off") << false << QRect(304, 500, 50, 50) << 0 << 6.0 << false << QPoint()
                             << Lines{} << Lines{};
        // With A hidden, only the canvas lines are left, and none is within 6 of the box.
        QTest::newRow("a hidden layer is no target") << true << QRect(304, 500, 50, 50) << 0 << 6.0
                                                     << true << QPoint() << Lines{} << Lines{};
        // The box sits 3 from B's own edges, but B is the dragged layer and is skipped.
        QTest::newRow("the dragged layer is no target")
            << true << QRect(603, 597, 50, 50) << 0 << 6.0 << false << QPoint() << Lines{}
            << Lines{};
        // Only the right edge moves, from 497 to the canvas centre line at 500.
        QTest::newRow("resize: the dragged edge")
            << true << QRect(400, 500, 97, 50) << int(HandleRight) << 6.0 << false << QPoint(3, 0)
            << Lines{500} << Lines{};
        // Moving the right edge by 4 moves the centre by 2, which takes it from 198 to A's centre
        // at 200.
        QTest::newRow("resize: the centre at half the rate")
            << true << QRect(150, 500, 96, 50) << int(HandleRight) << 6.0 << false << QPoint(4, 0)
            << Lines{200} << Lines{};
        // The left edge at 302 is within reach of 300, but a right handle cannot move it.
        QTest::newRow("resize: the edge not dragged stays")
            << true << QRect(302, 500, 100, 50) << int(HandleRight) << 6.0 << false << QPoint()
            << Lines{} << Lines{};
        // The right edge goes from 497 to 500 and the bottom edge from 395 to 400.
        QTest::newRow("resize: a corner snaps both axes")
            << true << QRect(400, 300, 97, 95) << int(HandleBottomRight) << 6.0 << false
            << QPoint(3, 5) << Lines{500} << Lines{400};
        QTest::newRow("resize: the top edge")
            << true << QRect(700, 203, 40, 100) << int(HandleTop) << 6.0 << false << QPoint(0, -3)
            << Lines{} << Lines{200};
    }
    void Snaps() {
        QFETCH(bool, on);
        QFETCH(QRect, box);
        QFETCH(int, handle);
        QFETCH(double, reach);
        QFETCH(bool, hideA);
        QFETCH(QPoint, shift);
        QFETCH(Lines, guidesX);
        QFETCH(Lines, guidesY);
        const LayerListPtr list = Board(hideA);
        // The trailing {2} names B as the dragged layer, so B's own lines are never targets.
        const CSnapResult result = Snap(*list, {on, box, handle, reach, {2}});
        QCOMPARE(result.shift, shift);
        QCOMPARE(result.guidesX, guidesX);
        QCOMPARE(result.guidesY, guidesY);
    }
};

VITRELLE_TEST(TestSnapping);
#include "tst_Snapping.moc"
