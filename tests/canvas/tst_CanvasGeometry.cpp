/*
 * Checks the canvas geometry without a window: zoom indices from 12.5 % to 800 %, scroll units
 * that are screen pixels at or below 100 % and document pixels above it, the client-to-document
 * mappings around a margin, scroll ranges and bar updates, scroll commands, the wheel, zooming
 * about a point and fitting a rectangle. Each test builds a geometry through Showing, which fixes
 * the order of zoom, client size, ranges and scroll, then compares worked numbers. The expected
 * values follow a margin of 8 units on each side and a scroll maximum of extent minus page plus
 * one, never below 0.
 */
#include "common/TestRegistry.h"

#include "canvas/CanvasGeometry.h"

#include <QTest>

#include <cmath>

// Makes ScrollCommand a metatype so it can be a data column read with QFETCH in scrollCommands.
Q_DECLARE_METATYPE(ScrollCommand)

namespace {

// Indices into the zoom levels, counted from 0 at 12.5 %; the tests also use 1 for 25 %, 5 for
// three screen pixels per unit and 10 for 800 %.
constexpr int zoom50 = 2;
constexpr int zoom100 = 3;
constexpr int zoom200 = 4;
constexpr int zoom400 = 6;

// A canvas of client size showing a document of extent at a zoom, scrolled to scroll.
CCanvasGeometry Showing(int zoom, QSize client, QSize extent, QPoint scroll = {}) {
    // Zoom comes first, then the client size and the ranges that depend on it, and the scroll last
    // so that it lies within those ranges.
    CCanvasGeometry geometry;
    geometry.Reset(zoom);
    geometry.Resize(client);
    geometry.UpdateScrollRanges(extent);
    geometry.SetScroll(ScrollAxis::Horizontal, scroll.x());
    geometry.SetScroll(ScrollAxis::Vertical, scroll.y());
    return geometry;
}

} // namespace

// Zoom, scroll units, the two mappings, scroll ranges and commands, the wheel
// and zooming about a point, without a window.
class TestCanvasGeometry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mapping_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPoint>("scroll");
        QTest::addColumn<QPoint>("client");
        QTest::addColumn<QPointF>("doc");
        // At 100 % or less a scroll unit is one screen pixel and the margin is 8 of them; above
        // 100 % units are document pixels, so the margin of 8 is 16 screen pixels at 200 %.
        QTest::newRow("100 %, margin") << zoom100 << QPoint() << QPoint(8, 8) << QPointF(0, 0);
        QTest::newRow("100 %, corner") << zoom100 << QPoint() << QPoint(0, 0) << QPointF(-8, -8);
        QTest::newRow("100 %, scrolled")
            << zoom100 << QPoint(30, 5) << QPoint(10, 10) << QPointF(32, 7);
        QTest::newRow("50 %, margin") << zoom50 << QPoint() << QPoint(8, 8) << QPointF(0, 0);
        // (58 - 8) × 2 = 100 and (108 - 8) × 2 = 200.
        QTest::newRow("50 %") << zoom50 << QPoint() << QPoint(58, 108) << QPointF(100, 200);
        // Scroll is added to the client point before scaling: (0 - 8 + 10) × 2 = 4 and (0 - 8 +
        // 20) × 2 = 24.
        QTest::newRow("50 %, scrolled in screen pixels")
            << zoom50 << QPoint(10, 20) << QPoint(0, 0) << QPointF(4, 24);
        QTest::newRow("200 %, margin of 16 pixels")
            << zoom200 << QPoint() << QPoint(16, 16) << QPointF(0, 0);
        QTest::newRow("200 %, half a pixel")
            << zoom200 << QPoint() << QPoint(17, 17) << QPointF(0.5, 0.5);
        // Here scroll is added after scaling: (0 - 16) / 2 + 10 = 2 and (0 - 16) / 2 + 20 = 12.
        QTest::newRow("200 %, scrolled in document pixels")
            << zoom200 << QPoint(10, 20) << QPoint(0, 0) << QPointF(2, 12);
        // Index 0 is 12.5 %: (9 - 8) × 8 = 8 and (10 - 8) × 8 = 16.
        QTest::newRow("12.5 %") << 0 << QPoint() << QPoint(9, 10) << QPointF(8, 16);
    }
    void mapping() {
        QFETCH(int, zoom);
        QFETCH(QPoint, scroll);
        QFETCH(QPoint, client);
        QFETCH(QPointF, doc);
        // A document of 5000 leaves room for every scroll in the rows, and mapping back must give
        // the same client point exactly.
        const CCanvasGeometry g = Showing(zoom, {400, 300}, {5000, 5000}, scroll);
        QCOMPARE(g.ScrollPosition(), scroll);
        const KPointF mapped = g.ClientToDoc(client);
        QCOMPARE(QPointF(mapped.x, mapped.y), doc);
        const KPointF back = g.DocToClient(mapped);
        QCOMPARE(QPointF(back.x, back.y), QPointF(client));
    }

    void documentPixelsTruncateTowardZero() {
        const CCanvasGeometry g = Showing(zoom200, {400, 300}, {100, 100});
        // Client 15 is document -0.5: pixel 0, not -1; client 13 is -1.5.
        QCOMPARE(g.DocPointAt({15, 13}), QPoint(0, -1));
        QCOMPARE(g.DocPointAt({17, 16}), QPoint(0, 0));
    }

    void scrollRanges_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QSize>("extent");
        QTest::addColumn<QSize>("units");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("maximum");
        // Units are the extent in units plus 16 for the two margins; 116 - 400 + 1 is negative, so
        // the maximum is 0.
        QTest::newRow("fits") << zoom100 << QSize(400, 300) << QSize(100, 100) << QSize(116, 116)
                              << QSize(400, 300) << QSize(0, 0);
        QTest::newRow("one unit to spare") << zoom100 << QSize(116, 116) << QSize(100, 100)
                                           << QSize(116, 116) << QSize(116, 116) << QSize(1, 1);
        // At 50 %: 1000 / 2 + 16 = 516, and 516 - 200 + 1 = 317.
        QTest::newRow("50 % in screen pixels")
            << zoom50 << QSize(200, 100) << QSize(1000, 500) << QSize(516, 266) << QSize(200, 100)
            << QSize(317, 167);
        // At 12.5 %: 1001 / 8 rounded up is 126, plus 16 is 142, and 142 - 100 + 1 = 43; 9 gives 2
        // + 16 = 18, below the page, so 0.
        QTest::newRow("12.5 % rounds the extent up")
            << 0 << QSize(100, 100) << QSize(1001, 9) << QSize(142, 18) << QSize(100, 100)
            << QSize(43, 0);
        // At 400 % the page is the client in document pixels, 400 / 4 = 100 and 300 / 4 = 75, so
        // 1016 - 100 + 1 = 917.
        QTest::newRow("400 % in document pixels")
            << zoom400 << QSize(400, 300) << QSize(1000, 500) << QSize(1016, 516) << QSize(100, 75)
            << QSize(917, 442);
    }
    void scrollRanges() {
        QFETCH(int, zoom);
        QFETCH(QSize, client);
        QFETCH(QSize, extent);
        QFETCH(QSize, units);
        QFETCH(QSize, page);
        QFETCH(QSize, maximum);
        const CCanvasGeometry g = Showing(zoom, client, extent);
        const ScrollBarData h = g.BarData(ScrollAxis::Horizontal);
        const ScrollBarData v = g.BarData(ScrollAxis::Vertical);
        QCOMPARE(QSize(h.extent, v.extent), units);
        QCOMPARE(QSize(h.page, v.page), page);
        QCOMPARE(QSize(g.MaxScroll(ScrollAxis::Horizontal), g.MaxScroll(ScrollAxis::Vertical)),
                 maximum);
        // The bar data must agree with the geometry's own maximum.
        QCOMPARE(QSize(h.MaxPosition(), v.MaxPosition()), maximum);
    }

    void withoutDocumentThereIsNoMargin() {
        CCanvasGeometry g;
        g.Resize({50, 50});
        g.UpdateScrollRanges(std::nullopt);
        // With no extent there is no margin either: the bar's extent is 0, the page is the
        // client's 50 and the position is 0.
        QCOMPARE(g.BarData(ScrollAxis::Horizontal), (ScrollBarData{0, 50, 0}));
        QCOMPARE(g.MaxScroll(ScrollAxis::Vertical), 0);
    }

    void shrinkingDocumentPullsScrollBack() {
        CCanvasGeometry g = Showing(zoom100, {400, 300}, {2000, 1000});
        g.SetScroll(ScrollAxis::Vertical, g.MaxScroll(ScrollAxis::Vertical));
        // The same extent reports no change; a shorter one lowers the vertical maximum from 717 to
        // 217 and pulls the scroll down to it, while the horizontal position stays.
        QVERIFY(!g.UpdateScrollRanges(QSize(2000, 1000)));
        QVERIFY(g.UpdateScrollRanges(QSize(2000, 500)));
        QCOMPARE(g.Scroll(ScrollAxis::Vertical), 500 + 16 - 300 + 1);
        QCOMPARE(g.Scroll(ScrollAxis::Horizontal), 0);
    }

    void barsAreToldOnlyWhatChanged() {
        CCanvasGeometry g = Showing(zoom100, {400, 300}, {2000, 1000});
        // The first take hands over the data pending since Showing (extent 1016, page 300,
        // position 0) and clears it; an unchanged range then queues nothing, and a new scroll
        // queues fresh data.
        QCOMPARE(g.TakeBarChange(ScrollAxis::Vertical), (ScrollBarData{1016, 300, 0}));
        QCOMPARE(g.TakeBarChange(ScrollAxis::Vertical), std::nullopt);
        g.UpdateScrollRanges(QSize(2000, 1000));
        QCOMPARE(g.TakeBarChange(ScrollAxis::Vertical), std::nullopt);
        g.SetScroll(ScrollAxis::Vertical, 40);
        QCOMPARE(g.TakeBarChange(ScrollAxis::Vertical), (ScrollBarData{1016, 300, 40}));
    }

    void scrollCommands_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("start");
        QTest::addColumn<ScrollCommand>("command");
        QTest::addColumn<int>("thumb");
        QTest::addColumn<int>("expected");
        // Client 300 high, document 2000 high: at 100 % the maximum is 1717.
        QTest::newRow("line up") << zoom100 << 100 << ScrollCommand::LineUp << 0 << 92;
        // A line is 8 units, so 100 goes to 92, and 3 stops at 0.
        QTest::newRow("line up stops at 0") << zoom100 << 3 << ScrollCommand::LineUp << 0 << 0;
        QTest::newRow("line down") << zoom100 << 100 << ScrollCommand::LineDown << 0 << 108;
        QTest::newRow("line down stops at the end")
            << zoom100 << 1715 << ScrollCommand::LineDown << 0 << 1717;
        // A page step is 300 units, the client's height, so 500 goes to 200.
        QTest::newRow("page up") << zoom100 << 500 << ScrollCommand::PageUp << 0 << 200;
        QTest::newRow("page up stops at 0") << zoom100 << 100 << ScrollCommand::PageUp << 0 << 0;
        QTest::newRow("page down") << zoom100 << 100 << ScrollCommand::PageDown << 0 << 400;
        // At 400 % the step is still 300 units, now document pixels, which is 1200 screen pixels.
        QTest::newRow("page down at 400 % is four screens")
            << zoom400 << 100 << ScrollCommand::PageDown << 0 << 400;
        QTest::newRow("top") << zoom100 << 100 << ScrollCommand::Top << 0 << 0;
        QTest::newRow("bottom") << zoom100 << 100 << ScrollCommand::Bottom << 0 << 1717;
        // Thumb commands take the thumb value as it is; the end of scrolling keeps the start.
        QTest::newRow("thumb track") << zoom100 << 100 << ScrollCommand::ThumbTrack << 555 << 555;
        QTest::newRow("thumb position") << zoom100 << 100 << ScrollCommand::ThumbPosition << 7 << 7;
        QTest::newRow("end of scrolling") << zoom100 << 100 << ScrollCommand::EndScroll << 0 << 100;
    }
    void scrollCommands() {
        QFETCH(int, zoom);
        QFETCH(int, start);
        QFETCH(ScrollCommand, command);
        QFETCH(int, thumb);
        QFETCH(int, expected);
        const CCanvasGeometry g = Showing(zoom, {400, 300}, {2000, 2000}, {0, start});
        QCOMPARE(g.ScrollTarget(ScrollAxis::Vertical, command, thumb), expected);
    }

    void windowMovesByScreenPixels() {
        CCanvasGeometry g = Showing(zoom200, {400, 300}, {2000, 2000}, {10, 0});
        // SetScroll returns how far the window moves in screen pixels: 10 - 4 = 6 units is 12
        // pixels at 200 % and 6 at 50 %.
        QCOMPARE(g.SetScroll(ScrollAxis::Horizontal, 4), 12);
        g = Showing(zoom50, {400, 300}, {2000, 2000}, {10, 0});
        QCOMPARE(g.SetScroll(ScrollAxis::Horizontal, 4), 6);
    }

    void wheelScrolls_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expected");
        // A notch of 120 moves 24 units, 40 moves one line of 8, and 4 moves nothing; positive
        // deltas scroll up, and the result stays within 0 to 1717.
        QTest::newRow("one notch up is 24 units") << 100 << 120 << 76;
        QTest::newRow("a third of a notch") << 100 << 40 << 92;
        QTest::newRow("too little to scroll") << 100 << 4 << 100;
        QTest::newRow("one notch down") << 100 << -120 << 124;
        QTest::newRow("stops at 0") << 10 << 240 << 0;
        QTest::newRow("stops at the end") << 1717 << -120 << 1717;
    }
    void wheelScrolls() {
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(int, expected);
        const CCanvasGeometry g = Showing(zoom100, {400, 300}, {2000, 2000}, {0, start});
        QCOMPARE(g.WheelScrollTarget(delta), expected);
    }

    void wheelZooms_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expected"); // -1: nothing changes
        // A positive delta steps one zoom index up and a negative one steps down; there is none at
        // either end or with no turn.
        QTest::newRow("up") << zoom100 << 120 << zoom200;
        QTest::newRow("down") << zoom100 << -120 << zoom50;
        QTest::newRow("up at 800 %") << 10 << 120 << -1;
        QTest::newRow("down at 12.5 %") << 0 << -120 << -1;
        QTest::newRow("no turn") << zoom100 << 0 << -1;
    }
    void wheelZooms() {
        QFETCH(int, zoom);
        QFETCH(int, delta);
        QFETCH(int, expected);
        const CCanvasGeometry g = Showing(zoom, {400, 300}, {100, 100});
        QCOMPARE(g.WheelZoomIndex(delta), expected < 0 ? std::nullopt : std::optional(expected));
    }

    void zoomKeepsPixelUnderPoint_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QPoint>("scroll");
        QTest::addColumn<QPoint>("point");
        QTest::newRow("100 to 200 %") << zoom100 << zoom200 << QPoint(100, 50) << QPoint(200, 150);
        QTest::newRow("100 to 50 %") << zoom100 << zoom50 << QPoint(100, 50) << QPoint(10, 10);
        QTest::newRow("200 to 800 %") << zoom200 << 10 << QPoint(300, 300) << QPoint(333, 123);
        QTest::newRow("50 to 12.5 %") << zoom50 << 0 << QPoint(900, 900) << QPoint(40, 30);
        QTest::newRow("12.5 to 100 %") << 0 << zoom100 << QPoint(100, 80) << QPoint(300, 200);
    }
    void zoomKeepsPixelUnderPoint() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QPoint, scroll);
        QFETCH(QPoint, point);
        // A large extent keeps every scroll in range, so only the zoom decides the result.
        const QSize extent(8000, 8000);
        CCanvasGeometry g = Showing(from, {400, 300}, extent, scroll);
        const QPoint before = g.DocPointAt(point);
        g.ZoomAt(to, point, extent);
        QCOMPARE(g.ZoomIndex(), to);
        // Reduced, one window pixel spans several document pixels.
        const KPointF low = g.ClientToDoc(point);
        const KPointF high = g.ClientToDoc(point + QPoint(1, 1));
        // Enlarged, high can be less than one pixel past low, so the span is taken as at least one
        // document pixel from floor(low).
        QVERIFY(std::floor(low.x) <= before.x() &&
                before.x() < std::max(high.x, std::floor(low.x) + 1));
        QVERIFY(std::floor(low.y) <= before.y() &&
                before.y() < std::max(high.y, std::floor(low.y) + 1));
    }

    void zoomStopsAtTheRangesEnds() {
        const QSize extent(1000, 1000);
        CCanvasGeometry g = Showing(zoom100, {400, 300}, extent, {100, 50});
        // The pixel under (200, 150) would need a negative position at 50 %.
        g.ZoomAt(zoom50, {200, 150}, extent);
        QCOMPARE(g.ScrollPosition(), QPoint(0, 0));
        // At 50 % with scroll 0, client (0, 0) lies in the margin before the document, so at 400 %
        // the scroll stays 0; the page is 400 / 4 = 100 document pixels.
        g.ZoomAt(zoom400, {0, 0}, extent);
        QCOMPARE(g.ScrollPosition(), QPoint(0, 0));
        QCOMPARE(g.BarData(ScrollAxis::Horizontal).page, 100);
    }

    void documentOriginLiesInsideTheMargin() {
        const CCanvasGeometry half = Showing(zoom50, {400, 300}, {100, 100});
        // The margin is 8 units: 8 screen pixels at 50 %, and 8 document pixels shown as 16 at 200
        // %.
        QCOMPARE(half.DocToClient({0, 0}), (KPointF{8, 8}));
        const CCanvasGeometry twice = Showing(zoom200, {400, 300}, {100, 100});
        QCOMPARE(twice.DocToClient({0, 0}), (KPointF{16, 16}));
    }

    void magnification() {
        // Screen pixels per scroll unit: 1 at or below 100 %, the zoom factor above it, 3 at index
        // 5.
        QCOMPARE(Showing(zoom50, {1, 1}, {1, 1}).Magnification(), 1);
        QCOMPARE(Showing(zoom100, {1, 1}, {1, 1}).Magnification(), 1);
        QCOMPARE(Showing(5, {1, 1}, {1, 1}).Magnification(), 3);
    }

    // A client of 417 × 317 leaves 400 × 300 for the document: the margins
    // and the one unit the scroll bars reach beyond the page.
    void fitShowsTheWholeCanvas_data() {
        QTest::addColumn<QSize>("extent");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("free");
        // The factor is the smaller of 400 / width and 300 / height; 800 × 300 gives 0.5, a listed
        // level, so no free factor.
        QTest::newRow("a listed level") << QSize(800, 300) << 0.5 << zoom50 << false;
        QTest::newRow("both axes at 25 %") << QSize(1600, 1200) << 0.25 << 1 << false;
        // 1000 × 300 gives 0.4, which falls between levels: a free factor, with index 1, the level
        // below it.
        QTest::newRow("between levels") << QSize(1000, 300) << 0.4 << 1 << true;
        QTest::newRow("height decides") << QSize(100, 750) << 0.4 << 1 << true;
        // 400 / 3000 = 0.13333 is cut to 0.1333.
        QTest::newRow("truncated to 0.01 %") << QSize(3000, 10) << 0.1333 << 0 << true;
        QTest::newRow("below the first level") << QSize(4000, 1) << 0.1 << 0 << true;
        // 150 × 100 would give 2.67; above 100 % the factor drops to the whole level below, 200 %,
        // and 3 × 3 would give 133, held at 800 %.
        QTest::newRow("above 100 %, a whole level") << QSize(150, 100) << 2.0 << zoom200 << false;
        QTest::newRow("at most 800 %") << QSize(3, 3) << 8.0 << 10 << false;
    }
    void fitShowsTheWholeCanvas() {
        QFETCH(QSize, extent);
        QFETCH(double, factor);
        QFETCH(int, level);
        QFETCH(bool, free);
        CCanvasGeometry g = Showing(zoom400, {417, 317}, extent, {3, 3});
        // After a fit the whole document shows: no scroll range, scroll 0, and the far corner
        // inside the right and bottom margins.
        QVERIFY(g.FitRect(QRect(QPoint(), extent), extent));
        QVERIFY(std::abs(double(g.Factor()) - factor) < 1e-6);
        QCOMPARE(g.ZoomIndex(), level);
        QCOMPARE(g.FreeFactor().has_value(), free);
        QCOMPARE(g.MaxScroll(ScrollAxis::Horizontal), 0);
        QCOMPARE(g.MaxScroll(ScrollAxis::Vertical), 0);
        QCOMPARE(g.ScrollPosition(), QPoint(0, 0));
        const KPointF far = g.DocToClient({float(extent.width()), float(extent.height())});
        QVERIFY(far.x <= 417 - 8 && far.y <= 317 - 8);
    }

    void fitNeedsRoom() {
        CCanvasGeometry g = Showing(zoom100, {17, 300}, {100, 100});
        // A client 17 wide leaves no width after the margins and the spare unit, so the fit fails
        // and the factor stays; an empty rectangle fails too.
        QVERIFY(!g.FitRect({0, 0, 100, 100}, QSize(100, 100)));
        QCOMPARE(g.Factor(), 1.0f);
        QVERIFY(!g.FitRect({0, 0, 0, 100}, QSize(100, 100)));
    }

    // The selected layers' rectangle, centred; its corners land in the client.
    void fitCentresARectangle_data() {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QPoint>("scroll");
        // 200 × 100 gives factor min(2, 3) = 2, so the scroll is in document pixels and centres
        // (1100, 550): 417 / 2 / 2 - 8 + 1004 is about 1100.
        QTest::newRow("enlarged, in document pixels")
            << QRect(1000, 500, 200, 100) << QPoint(1004, 479);
        // 1000 × 600 gives 0.4, so the scroll is in screen pixels.
        QTest::newRow("reduced, in screen pixels")
            << QRect(2000, 1000, 1000, 600) << QPoint(800, 370);
        // 100 × 100 gives 3, a listed level above 100 %; centring across would need a negative
        // scroll, so it is held at 0.
        QTest::newRow("near the origin, held at 0 across") << QRect(0, 0, 100, 100) << QPoint(0, 5);
    }
    void fitCentresARectangle() {
        QFETCH(QRect, rect);
        QFETCH(QPoint, scroll);
        const QSize extent(4000, 3000);
        CCanvasGeometry g = Showing(zoom100, {417, 317}, extent);
        QVERIFY(g.FitRect(rect, extent));
        QCOMPARE(g.ScrollPosition(), scroll);
        const KPointF topLeft = g.DocToClient({float(rect.x()), float(rect.y())});
        const KPointF bottomRight =
            g.DocToClient({float(rect.x() + rect.width()), float(rect.y() + rect.height())});
        QVERIFY(topLeft.x >= 0 && topLeft.y >= 0);
        QVERIFY(bottomRight.x <= 417 && bottomRight.y <= 317);
    }

    // From a zoom between the levels the wheel goes to the next level either way.
    void wheelLeavesAFittedZoom_data() {
        QTest::addColumn<QSize>("extent");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expected"); // -1: none
        // From 40 % the wheel goes in to 50 % or out to 25 %; from 10 %, below the first level, in
        // is 12.5 % and out is nothing.
        QTest::newRow("40 %, in") << QSize(1000, 300) << 120 << zoom50;
        QTest::newRow("40 %, out") << QSize(1000, 300) << -120 << 1;
        QTest::newRow("10 %, in") << QSize(4000, 1) << 120 << 0;
        QTest::newRow("10 %, out") << QSize(4000, 1) << -120 << -1;
    }
    void wheelLeavesAFittedZoom() {
        QFETCH(QSize, extent);
        QFETCH(int, delta);
        QFETCH(int, expected);
        CCanvasGeometry g = Showing(zoom100, {417, 317}, extent);
        QVERIFY(g.FitRect(QRect(QPoint(), extent), extent));
        QCOMPARE(g.WheelZoomIndex(delta).value_or(-1), expected);
    }

    void aListedZoomEndsTheFit() {
        const QSize extent(1000, 300);
        CCanvasGeometry g = Showing(zoom100, {417, 317}, extent);
        QVERIFY(g.FitRect(QRect(QPoint(), extent), extent));
        QVERIFY(g.FreeFactor());
        // Any listed zoom, set by ZoomAt or Reset, drops the free factor.
        g.ZoomAt(zoom200, {0, 0}, extent);
        QVERIFY(!g.FreeFactor());
        QCOMPARE(g.Factor(), 2.0f);
        QVERIFY(g.FitRect(QRect(QPoint(), extent), extent));
        g.Reset(zoom100);
        QVERIFY(!g.FreeFactor());
        QCOMPARE(g.Factor(), 1.0f);
    }

    // Below 100 % a scroll unit stays one screen pixel at any factor.
    void fittedZoomMapsBothWays() {
        const QSize extent(1000, 300);
        CCanvasGeometry g = Showing(zoom100, {417, 317}, extent);
        QVERIFY(g.FitRect(QRect(QPoint(), extent), extent));
        QCOMPARE(g.Magnification(), 1);
        const KPointF client = g.DocToClient({500, 100});
        // At 0.4: 500 × 0.4 + 8 = 208 and 100 × 0.4 + 8 = 48.
        QCOMPARE(QPointF(client.x, client.y), QPointF(208, 48));
        const KPointF doc = g.ClientToDoc(QPointF(208, 48));
        QCOMPARE(QPointF(doc.x, doc.y), QPointF(500, 100));
    }

    void backBufferOnlyGrows() {
        CCanvasGeometry g;
        // The buffer starts at 1920 × 1080, and each axis grows to the largest client seen without
        // ever shrinking.
        QCOMPARE(g.BackBufferSize(), QSize(1920, 1080));
        g.Resize({800, 600});
        QCOMPARE(g.BackBufferSize(), QSize(1920, 1080));
        g.Resize({2500, 900});
        QCOMPARE(g.BackBufferSize(), QSize(2500, 1080));
        g.Resize({100, 1200});
        QCOMPARE(g.BackBufferSize(), QSize(2500, 1200));
    }
};

VITRELLE_TEST(TestCanvasGeometry);
#include "tst_CanvasGeometry.moc"
