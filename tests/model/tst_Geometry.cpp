/*
 * Checks the geometry helpers that layer code builds on. It covers angle normalizing, clockwise
 * rotation on a Y-down screen, and rectangle corners and centre taken at pixel centres. It also
 * covers integer bounds of turned corners, and the saturating and clamping that keep any value
 * read from a file inside int range. Expected boxes are traced by hand from the corner rules, so
 * each row checks one rounding or limit case.
 */
#include "common/TestRegistry.h"
#include "model/Geometry.h"

#include <QTest>

#include <climits>
#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(KPointF)
Q_DECLARE_METATYPE(KRectF)

class TestGeometry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Results stay in [0, 360): -730 plus three turns gives 350, and 1090 minus three turns gives
    // 10.
    void normalizeDegrees_data() {
        QTest::addColumn<float>("degrees");
        QTest::addColumn<float>("expected");
        QTest::newRow("zero") << 0.0f << 0.0f;
        QTest::newRow("full turn") << 360.0f << 0.0f;
        QTest::newRow("minus full turn") << -360.0f << 0.0f;
        QTest::newRow("minus quarter") << -90.0f << 270.0f;
        QTest::newRow("three turns and a bit") << 1090.0f << 10.0f;
        QTest::newRow("minus two turns and a bit") << -730.0f << 350.0f;
    }
    void normalizeDegrees() {
        QFETCH(float, degrees);
        QFETCH(float, expected);
        QCOMPARE(NormalizeDegrees(degrees), expected);
    }

    void rotatePoint_data() {
        QTest::addColumn<KPointF>("offset");
        QTest::addColumn<float>("degrees");
        QTest::addColumn<KPointF>("expected");
        // The rows fix x' = x cos - y sin and y' = x sin + y cos, with Y pointing down so positive
        // angles look clockwise: (0, 1) by 90 gives (-1, 0).
        QTest::newRow("x axis by 90") << KPointF{1, 0} << 90.0f << KPointF{0, 1};
        QTest::newRow("y axis by 90") << KPointF{0, 1} << 90.0f << KPointF{-1, 0};
        QTest::newRow("-90 acts as 270") << KPointF{1, 0} << -90.0f << KPointF{0, -1};
        QTest::newRow("half turn") << KPointF{3, -2} << 180.0f << KPointF{-3, 2};
        QTest::newRow("full negative turn") << KPointF{3, -2} << -360.0f << KPointF{3, -2};
    }
    void rotatePoint() {
        QFETCH(KPointF, offset);
        QFETCH(float, degrees);
        QFETCH(KPointF, expected);
        // Quarter turns are exact, about any centre.
        const KPointF centre{10.5f, -4};
        // The offsets are added to a centre away from the origin, so a turn that only worked about
        // (0, 0) would fail.
        const KPointF turned =
            RotatePoint(centre, {centre.x + offset.x, centre.y + offset.y}, degrees);
        QCOMPARE(turned.x - centre.x, expected.x);
        QCOMPARE(turned.y - centre.y, expected.y);
    }

    void rotatePointsOddAngleIsClockwise() {
        KPointF points[] = {{10, 0}, {0, 10}};
        // RotatePoints turns the array in place. At 30 degrees cos is 0.866 and sin 0.5, so (10,
        // 0) goes to (8.66, 5) and (0, 10) goes to (-5, 8.66).
        RotatePoints({0, 0}, points, 30);
        // Clockwise on screen with Y down: the x axis tips toward +y.
        QVERIFY(qAbs(points[0].x - 8.660254f) < 1e-4f);
        QVERIFY(qAbs(points[0].y - 5.0f) < 1e-4f);
        QVERIFY(qAbs(points[1].x + 5.0f) < 1e-4f);
        QVERIFY(qAbs(points[1].y - 8.660254f) < 1e-4f);
    }

    void cornersAndCentreNamePixelCentres() {
        // Corners are pixel centres, clockwise from top-left. The last column of a 4-wide rect at
        // x 2 is 2 + 4 - 1 = 5, and the last row is 3 + 5 - 1 = 7. The centre is the corners'
        // midpoint: (2 + 5) / 2 = 3.5 and (3 + 7) / 2 = 5.
        const KRectF rect{2, 3, 4, 5};
        const KCorners corners = RectCorners(rect);
        QCOMPARE(corners[0], (KPointF{2, 3}));
        QCOMPARE(corners[1], (KPointF{5, 3}));
        QCOMPARE(corners[2], (KPointF{5, 7}));
        QCOMPARE(corners[3], (KPointF{2, 7}));
        QCOMPARE(RectCentre(rect), (KPointF{3.5f, 5}));
    }

    void rotatedBounds_data() {
        QTest::addColumn<KRectF>("rect");
        QTest::addColumn<float>("degrees");
        QTest::addColumn<QRect>("expected");
        // About the centre (49.5, 24.5), the corners (0, 0) and (99, 49) go to (74, -25) and (25,
        // 74). The box counts both ends: 74 - 25 + 1 = 50 wide and 74 + 25 + 1 = 100 high.
        QTest::newRow("quarter turn of 100x50")
            << KRectF{0, 0, 100, 50} << 90.0f << QRect(25, -25, 50, 100);
        QTest::newRow("no turn") << KRectF{7, 8, 10, 20} << 0.0f << QRect(7, 8, 10, 20);
        QTest::newRow("half turn keeps the box")
            << KRectF{7, 8, 10, 20} << 180.0f << QRect(7, 8, 10, 20);
        // Corners at -0.5 and 10.5 on both axes after the turn: the minimum
        // truncates toward zero (to 0, not -1), the maximum rounds up to 11.
        QTest::newRow("fractional centre, minimum truncated toward zero")
            << KRectF{0, 0, 11, 12} << 90.0f << QRect(0, 0, 12, 12);
        // A 10 by 10 square turned a quarter covers the same pixels, so negative coordinates pass
        // through unchanged.
        QTest::newRow("negative position")
            << KRectF{-30, -20, 10, 10} << 90.0f << QRect(-30, -20, 10, 10);
    }
    void rotatedBounds() {
        QFETCH(KRectF, rect);
        QFETCH(float, degrees);
        QFETCH(QRect, expected);
        QCOMPARE(CornerBounds(RotatedCorners(rect, degrees)), expected);
    }

    void cornerBoundsTruncatesNegativeMinimumTowardZero() {
        // The box runs from the truncated minimum to the ceiled maximum, both ends included: width
        // 5 - (-25) + 1 = 31, height 8 - (-3) + 1 = 12.
        const KCorners corners{KPointF{-25.5f, -3.2f}, KPointF{4.2f, -3.2f}, KPointF{4.2f, 7.7f},
                               KPointF{-25.5f, 7.7f}};
        // -25.5 becomes -25 (not -26); ceil(4.2) = 5.
        QCOMPARE(CornerBounds(corners), QRect(-25, -3, 5 + 25 + 1, 8 + 3 + 1));
    }

    void saturatingInt_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        // Truncation goes toward zero for both signs. Values past the int range and the infinities
        // stick at INT_MAX or INT_MIN, and NaN gives 0.
        QTest::newRow("toward zero") << 3.9 << 3;
        QTest::newRow("negative toward zero") << -3.9 << -3;
        QTest::newRow("largest") << 2147483647.0 << INT_MAX;
        QTest::newRow("beyond the top") << 1e10 << INT_MAX;
        QTest::newRow("beyond the bottom") << -1e10 << INT_MIN;
        QTest::newRow("infinity") << inf << INT_MAX;
        QTest::newRow("minus infinity") << -inf << INT_MIN;
        QTest::newRow("not a number") << std::nan("") << 0;
    }
    void saturatingInt() {
        QFETCH(double, value);
        // QTEST looks up the expected column by name, so it needs no QFETCH.
        QTEST(int(SaturatingInt(value)), "expected");
    }

    // Boxes keep within the limit, so that two of their coordinates always add
    // up in 32 bits; inside it they are exact.
    void clampedBox_data() {
        QTest::addColumn<qint64>("x");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        // The rows are stated relative to boxLimit rather than as fixed numbers.
        const qint64 limit = boxLimit;
        QTest::newRow("inside") << qint64(-20) << qint64(50) << -20 << 30;
        // x + width runs past the limit, so the right edge clamps to it while the left edge,
        // inside the limit, is kept.
        QTest::newRow("right edge beyond") << qint64(1951596544) - limit << qint64(1852399461)
                                           << int(1951596544 - limit) << int(limit);
        // Both edges lie beyond the limit, so both clamp to the same value and the box has no
        // width.
        QTest::newRow("wholly beyond")
            << qint64(1951596544) << qint64(1852399461) << int(limit) << int(limit);
        QTest::newRow("from the lowest int")
            << qint64(INT_MIN) << qint64(100) << int(-limit) << int(-limit);
        // A negative width is kept: the right edge 5 - 10 = -5 lies left of the left edge.
        QTest::newRow("negative width") << qint64(5) << qint64(-10) << 5 << -5;
        // INT_MIN + 2^32 is 2^31, one past INT_MAX, so this right edge exists only in 64 bits.
        QTest::newRow("across the whole limit")
            << qint64(INT_MIN) << (qint64(1) << 32) << int(-limit) << int(limit - 1);
        // INT_MIN + INT_MIN is -2^32; both edges clamp to -limit.
        QTest::newRow("negative width past the limit")
            << qint64(INT_MIN) << qint64(INT_MIN) << int(-limit) << int(-limit);
    }
    void clampedBox() {
        QFETCH(qint64, x);
        QFETCH(qint64, width);
        QFETCH(int, left);
        QFETCH(int, right);
        // The same on both axes.
        const QRect box = ClampedBox(x, x, width, width);
        QCOMPARE(box.x(), left);
        QCOMPARE(box.y(), left);
        QCOMPARE(box.x() + box.width(), right);
        QCOMPARE(box.y() + box.height(), right);
    }

    // Corners of any value a file can give, scaled far past the int range or
    // not numbers at all, give a box within the limit or an empty one.
    void cornerBoundsOfAnyValue_data() {
        QTest::addColumn<KRectF>("rect");
        QTest::addColumn<float>("degrees");
        QTest::addColumn<QRect>("expected");
        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const int limit = boxLimit;
        // A width of 4e11 ends far past the limit, so the right edge clamps and the box is limit
        // wide.
        QTest::newRow("far to the right")
            << KRectF{0, 0, 4e11f, 10} << 0.0f << QRect(0, 0, limit, 10);
        // The negative height puts the corners from 0 up to about -4e11. The top clamps to -limit
        // and the bottom stays 0, giving limit + 1 rows.
        QTest::newRow("far above")
            << KRectF{0, 0, 10, -4e11f} << 0.0f << QRect(0, -limit, 10, limit + 1);
        // Both x corners lie below -limit, so both clamp there and the box has no width.
        QTest::newRow("from the lowest int")
            << KRectF{float(INT_MIN), 0, 100, 50} << 0.0f << QRect(-limit, 0, 0, 50);
        QTest::newRow("infinite size") << KRectF{0, 0, inf, 10} << 0.0f << QRect(0, 0, limit, 10);
        // Turning about an infinite centre gives no number.
        QTest::newRow("infinite size turned") << KRectF{0, 0, inf, 10} << 30.0f << QRect();
        // Any NaN corner yields the default empty QRect, not a clamped box.
        QTest::newRow("size not a number") << KRectF{0, 0, nan, 10} << 0.0f << QRect();
        QTest::newRow("angle not a number") << KRectF{0, 0, 10, 10} << nan << QRect();
    }
    void cornerBoundsOfAnyValue() {
        QFETCH(KRectF, rect);
        QFETCH(float, degrees);
        // A zero angle skips RotatedCorners. NaN compares unequal to 0, so the NaN angle row does
        // go through the turn.
        const KCorners corners = degrees == 0 ? RectCorners(rect) : RotatedCorners(rect, degrees);
        QTEST(CornerBounds(corners), "expected");
    }

    void containment_data() {
        QTest::addColumn<KRectF>("rect");
        QTest::addColumn<float>("degrees");
        QTest::addColumn<KPointF>("point");
        QTest::addColumn<bool>("inside");
        const KRectF wide{0, 0, 100, 50};
        // Containment is half-open: the top and left edges are inside, while x = 100 and y = 50
        // are outside.
        QTest::newRow("top-left edge is inside") << wide << 0.0f << KPointF{0, 0} << true;
        QTest::newRow("right edge is outside") << wide << 0.0f << KPointF{100, 10} << false;
        QTest::newRow("bottom edge is outside") << wide << 0.0f << KPointF{10, 50} << false;
        QTest::newRow("just inside bottom-right") << wide << 0.0f << KPointF{99.9f, 49.9f} << true;
        // Turned a quarter about its centre, the 100 by 50 rect stands 50 wide and 100 high. It
        // reaches above y 0 near x 50 and no longer covers (2, 2).
        QTest::newRow("turned: above the unturned rect")
            << wide << 90.0f << KPointF{49, -20} << true;
        QTest::newRow("turned: unturned corner now outside")
            << wide << 90.0f << KPointF{2, 2} << false;
    }
    void containment() {
        QFETCH(KRectF, rect);
        QFETCH(float, degrees);
        QFETCH(KPointF, point);
        QFETCH(bool, inside);
        QCOMPARE(RectContains(rect, degrees, point), inside);
    }
};

VITRELLE_TEST(TestGeometry);
#include "tst_Geometry.moc"
