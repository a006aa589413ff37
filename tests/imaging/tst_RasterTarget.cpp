/*
 * Pixel tests of CRasterTarget drawing on surfaces made by render::Surface. Most tests draw within
 * a brace-scoped target and then read the image through Straight. The expected pixels come from
 * the local helpers. InRect and InEllipse decide coverage by the pixel-centre rule, and Over
 * blends a colour over an opaque one. Results are compared exactly, or within 1 per channel
 * through Near where rounding of a blend is involved.
 */
#include "common/PictureFixtures.h"
#include "common/TestRegistry.h"

#include "imaging/RasterTarget.h"

#include <QTest>

using render::Near;
using render::Solid;
using render::Straight;
using render::Surface;

namespace {

// The colours are opaque ARGB values. A zero QRgb in the checks is the fully transparent pixel
// that a Surface made without a colour holds, as the fill tests expect outside their shapes.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

// Edges through pixel centres belong to the left and top pixels: a pixel is
// inside a shape when a point a hair right of and below its centre is.
constexpr double kHair = 1e-3;

// The test is half-open and uses x + width rather than QRect::right(). For QRect(3, 4, 5, 2),
// pixel 3 passes (3 <= 3.001), pixel 7 passes (7.001 < 8) and pixel 8 fails, so columns 3..7 and
// rows 4..5 are in.
bool InRect(int i, int j, const QRect& r) {
    const double px = i + kHair;
    const double py = j + kHair;
    return r.x() <= px && px < r.x() + r.width() && r.y() <= py && py < r.y() + r.height();
}

// The point is normalised against the ellipse's centre and half-axes and must lie strictly inside.
// For QRect(2, 3, 10, 6) the centre is (7, 6) with rx 5. Pixel (2, 6) gives dx = -0.9998 and is
// in; pixel (12, 6) gives dx = 1.0002 and is out.
bool InEllipse(int i, int j, const QRect& r) {
    const double rx = r.width() / 2.0;
    const double ry = r.height() / 2.0;
    const double dx = (i + kHair - (r.x() + rx)) / rx;
    const double dy = (j + kHair - (r.y() + ry)) / ry;
    return dx * dx + dy * dy < 1;
}

// Source-over of a straight colour onto an opaque one.
QRgb Over(QRgb top, QRgb under) {
    // Each channel is rounded to the nearest integer. For example, 0x80 alpha blue over white
    // gives a = 128/255, and so (127, 127, 255).
    const double a = qAlpha(top) / 255.0;
    const auto mix = [a](int t, int u) { return int(std::lround(t * a + u * (1 - a))); };
    return qRgb(mix(qRed(top), qRed(under)), mix(qGreen(top), qGreen(under)),
                mix(qBlue(top), qBlue(under)));
}

} // namespace

// Pixel mapping, fills, clearing, state and resampling of the drawing target.
class TestRasterTarget : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fillCoversPixelsByCentre_data() {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("ellipse");
        QTest::newRow("rectangle") << QRect(3, 4, 5, 2) << false;
        // Only pixels inside the image are checked, so this rectangle must leave exactly columns
        // 0..1 and rows 0..1 red.
        QTest::newRow("rectangle over the top-left edge") << QRect(-2, -3, 4, 5) << false;
        QTest::newRow("one pixel") << QRect(7, 7, 1, 1) << false;
        QTest::newRow("ellipse 10 x 6") << QRect(2, 3, 10, 6) << true;
        QTest::newRow("ellipse 7 x 9") << QRect(4, 1, 7, 9) << true;
    }
    void fillCoversPixelsByCentre() {
        QFETCH(QRect, rect);
        QFETCH(bool, ellipse);
        QImage image = Surface(16, 12);
        {
            CRasterTarget target(image);
            if (ellipse)
                target.FillEllipse(rect, kRed);
            else
                target.FillRectangle(rect, kRed);
        }
        const QImage result = Straight(image);
        for (int j = 0; j < result.height(); ++j) {
            for (int i = 0; i < result.width(); ++i) {
                const bool inside = ellipse ? InEllipse(i, j, rect) : InRect(i, j, rect);
                // Smoothing is off by default, so each pixel must be fully red or untouched; no
                // partial coverage is tolerated.
                QVERIFY2(result.pixel(i, j) == (inside ? kRed : 0u),
                         qPrintable(QString("pixel %1, %2").arg(i).arg(j)));
            }
        }
    }

    void fillsBlendSourceOver() {
        QImage image = Surface(4, 4, kWhite);
        const QRgb halfBlue = 0x800000FF;
        {
            CRasterTarget target(image);
            const QRect cells[] = {QRect(0, 0, 1, 1), QRect(2, 2, 2, 1)};
            // Both cells are filled by one call. The second covers (2, 2) and (3, 2), while (1, 0)
            // and (2, 3) lie just outside the cells and must stay white.
            target.FillRectangles(cells, halfBlue);
        }
        const QImage result = Straight(image);
        const QRgb expected = Over(halfBlue, kWhite);
        // One unit of tolerance allows for rounding in the target's blend.
        QVERIFY(Near(result.pixel(0, 0), expected, 1));
        QVERIFY(Near(result.pixel(3, 2), expected, 1));
        QCOMPARE(result.pixel(1, 0), kWhite);
        QCOMPARE(result.pixel(2, 3), kWhite);
    }

    void worldTransformsComposeInPrependOrder() {
        QImage image = Surface(20, 10);
        {
            CRasterTarget target(image);
            target.TranslateWorld(10, 1);
            // Each call is applied to points before the transforms already set. The scaled
            // rectangle is then moved by (10, 1), which gives the expected QRect(12, 3, 4, 4).
            target.ScaleWorld(2, 2); // applies first: (1, 1, 2, 2) becomes (2, 2, 4, 4)
            target.FillRectangle(QRect(1, 1, 2, 2), kRed);
        }
        const QImage result = Straight(image);
        for (int j = 0; j < 10; ++j) {
            for (int i = 0; i < 20; ++i)
                QCOMPARE(result.pixel(i, j), InRect(i, j, QRect(12, 3, 4, 4)) ? kRed : 0u);
        }
    }

    // Clearing replaces alpha too, stays inside the clip and ignores the world transform.
    void clearReplacesInsideClip() {
        QImage image = Surface(10, 10, kBlue);
        const QRgb clearColour = 0x80FF0000;
        {
            CRasterTarget target(image);
            target.TranslateWorld(2, 0);
            // The clip is set, reset and set again, so the check also shows that ResetClip leaves
            // nothing behind. The clip keeps the translation that was current when it was set,
            // even after SetWorldTransform replaces the transform.
            target.SetClipRect(QRect(1, 2, 3, 4)); // pixels 3..5 x 2..5 once moved
            target.ResetClip();
            target.SetClipRect(QRect(1, 2, 3, 4));
            target.SetWorldTransform(QTransform::fromScale(3, 3));
            // The colour is half transparent, yet it must appear as itself, not blended with the
            // blue.
            target.Clear(clearColour);
            QCOMPARE(target.LastStatus(), RasterStatus::Ok);
        }
        const QImage result = Straight(image);
        for (int j = 0; j < 10; ++j) {
            for (int i = 0; i < 10; ++i)
                QCOMPARE(result.pixel(i, j), InRect(i, j, QRect(3, 2, 3, 4)) ? clearColour : kBlue);
        }
    }

    void saveRestoresWholeState() {
        QImage image = Surface(10, 10);
        CRasterTarget target(image);
        // Save returns a handle. Restoring it undoes every change made since, back to the defaults
        // checked below: identity transform, Bilinear interpolation and no smoothing.
        const int outer = target.Save();
        target.TranslateWorld(5, 5);
        target.SetInterpolation(InterpolationMode::HighQualityBilinear);
        target.SetSmoothing(SmoothingMode::AntiAlias);
        target.SetClipRect(QRect(0, 0, 1, 1));
        target.Save();
        target.ScaleWorld(2, 2);
        target.Restore(outer); // also forgets the inner save
        QCOMPARE(target.WorldTransform(), QTransform());
        QCOMPARE(target.Interpolation(), InterpolationMode::Bilinear);
        QCOMPARE(target.Smoothing(), SmoothingMode::None);
        // Pixel (9, 9) lies outside the 1 x 1 clip set after the save, so red there shows the clip
        // was restored away.
        target.Clear(kRed); // the clip is gone again
        QCOMPARE(Straight(image).pixel(9, 9), kRed);
        QCOMPARE(target.LastStatus(), RasterStatus::Ok);
        // The handle was used up by the first Restore, so restoring it again fails with
        // InvalidParameter.
        target.Restore(outer);
        QCOMPARE(target.LastStatus(), RasterStatus::InvalidParameter);
    }

    void unscaledDrawCopiesPixels_data() {
        QTest::addColumn<bool>("matrixForm");
        QTest::newRow("destination rectangle") << false;
        QTest::newRow("source rectangle and matrix") << true;
    }
    // The source rectangle is given in pixel-edge coordinates, where pixel centres sit at whole
    // numbers. So (-0.5, -0.5, 3, 2) is the whole picture, and the translation puts source pixel
    // (0, 0) on (4, 5). This is the same placement as the destination form.
    void unscaledDrawCopiesPixels() {
        QFETCH(bool, matrixForm);
        // The picture includes half-transparent and fully transparent pixels. On a transparent
        // surface each must come back as itself within 1.
        const QImage picture =
            render::Pixels(3, 2, {kRed, kBlue, 0x80102030, 0xFF00FF00, 0, kWhite});
        QImage image = Surface(8, 8);
        {
            CRasterTarget target(image);
            if (matrixForm)
                target.DrawImage(picture, QRectF(-0.5, -0.5, 3, 2),
                                 QTransform::fromTranslate(4, 5));
            else
                target.DrawImage(picture, QRect(4, 5, 3, 2));
        }
        const QImage result = Straight(image);
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                const bool inside = i >= 4 && i < 7 && j >= 5 && j < 7;
                const QRgb expected = inside ? picture.pixel(i - 4, j - 5) : 0u;
                QVERIFY2(Near(result.pixel(i, j), expected, 1),
                         qPrintable(QString("pixel %1, %2").arg(i).arg(j)));
            }
        }
    }

    // Source edges (-0.5, -0.5) .. (1.5, 0.5) onto (1.5, 0.5) .. (5.5, 2.5).
    void stretchedDrawMapsSourceOntoDestination() {
        QImage image = Surface(8, 4);
        {
            CRasterTarget target(image);
            // The source's edges map onto destination edges that run between pixels, so exactly
            // pixels 2..5 by 1..2 are covered, with no centre on an edge.
            target.DrawImage(Solid(2, 1, kBlue), QRectF(1.5, 0.5, 4, 2), QRectF(-0.5, -0.5, 2, 1));
        }
        const QImage result = Straight(image);
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 8; ++i)
                QCOMPARE(result.pixel(i, j), InRect(i, j, QRect(2, 1, 4, 2)) ? kBlue : 0u);
        }
    }

    void alphaFactorScalesSourceAlpha_data() {
        QTest::addColumn<float>("alpha");
        QTest::newRow("opaque") << 1.0f;
        QTest::newRow("half") << 0.5f;
        QTest::newRow("invisible") << 0.0f;
    }
    void alphaFactorScalesSourceAlpha() {
        QFETCH(float, alpha);
        QImage image = Surface(2, 2, kWhite);
        {
            CRasterTarget target(image);
            // The last argument multiplies the source's alpha before blending.
            target.DrawImage(Solid(2, 2, kRed), QRectF(-0.5, -0.5, 2, 2), QTransform(), alpha);
        }
        // At half, 255 * 0.5 = 127.5 rounds to 128.
        const QRgb expected = Over(qRgba(255, 0, 0, int(std::lround(255 * alpha))), kWhite);
        QVERIFY(Near(Straight(image).pixel(1, 1), expected, 1));
    }

    // A turn by a multiple of 90 degrees, mirrored or not, that puts every
    // pixel centre on a pixel centre moves each pixel with its value exactly;
    // with an opacity, each is blended on its own.
    void quarterTurnsMovePixelsExactly_data() {
        QTest::addColumn<QTransform>("matrix");
        QTest::addColumn<float>("alpha");
        const QTransform mirror = QTransform::fromScale(-1, 1);
        for (const int degrees : {0, 90, 180, 270}) {
            // Rotation applies before the move to (5, 4). In mirror * turn, the mirror applies
            // first. Every turned pixel centre stays inside the 10 x 10 surface; for 180 degrees
            // mirrored, pixel (i, j) lands on (5 + i, 4 - j).
            const QTransform turn = QTransform::fromTranslate(5, 4).rotate(degrees);
            QTest::addRow("%d degrees", degrees) << turn << 1.0f;
            QTest::addRow("%d degrees, mirrored", degrees) << mirror * turn << 1.0f;
            // The opacity rows use only the mirrored matrices.
            QTest::addRow("%d degrees, half opacity", degrees) << mirror * turn << 0.5f;
        }
    }
    void quarterTurnsMovePixelsExactly() {
        QFETCH(QTransform, matrix);
        QFETCH(float, alpha);
        constexpr QRgb background = 0xFF406080;
        QImage picture(5, 3, QImage::Format_ARGB32); // every pixel and channel different
        for (int k = 0; k < 15; ++k)
            picture.setPixel(k % 5, k / 5, qRgb(17 * k + 1, 255 - 13 * k, (91 * k + 7) & 255));
        QImage image = Surface(10, 10, background);
        {
            CRasterTarget target(image);
            target.SetInterpolation(InterpolationMode::HighQualityBilinear);
            target.DrawImage(picture, QRectF(-0.5, -0.5, 5, 3), matrix, alpha);
        }
        QImage expected(10, 10, QImage::Format_ARGB32);
        expected.fill(background);
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 5; ++i) {
                // Each pixel centre is mapped through the same matrix. toPoint rounds away the
                // tiny errors that rotate leaves in sines and cosines.
                const QPoint to = matrix.map(QPointF(i, j)).toPoint();
                const QRgb top = picture.pixel(i, j);
                expected.setPixel(to, Over(qRgba(qRed(top), qGreen(top), qBlue(top),
                                                 int(std::lround(255 * alpha))),
                                           background));
            }
        }
        const QImage result = Straight(image);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                const QRgb want = expected.pixel(x, y);
                // Opaque moves must match bit for bit; a blend may differ by 1.
                QVERIFY2(alpha == 1 ? result.pixel(x, y) == want
                                    : Near(result.pixel(x, y), want, 1),
                         qPrintable(QString("pixel %1, %2: %3, not %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(result.pixel(x, y), 8, 16)
                                        .arg(want, 8, 16)));
            }
        }
    }

    // Six pixels at 1.25 times from x = 3 span 2.5 .. 10: the right edge runs
    // through the centre of pixel 10, which stays out, as for fills.
    void scaledEdgesThroughCentresCoverAsFills_data() {
        QTest::addColumn<bool>("highQuality");
        QTest::newRow("bilinear") << false;
        QTest::newRow("high quality") << true;
    }
    void scaledEdgesThroughCentresCoverAsFills() {
        QFETCH(bool, highQuality);
        QImage image = Surface(14, 3);
        {
            CRasterTarget target(image);
            target.SetInterpolation(highQuality ? InterpolationMode::HighQualityBilinear
                                                : InterpolationMode::Bilinear);
            // The source's edges, -0.5 and 5.5, scale to -0.625 and 6.875 and move to 2.5 and 10.
            // The left edge lies between pixels 2 and 3. The right edge crosses the centre of
            // pixel 10, so pixels 3..9 are red. Row 1 alone is covered, which the check of (5, 0)
            // confirms.
            const QTransform matrix = QTransform::fromTranslate(3.125, 1).scale(1.25, 1);
            target.DrawImage(Solid(6, 1, kRed), QRectF(-0.5, -0.5, 6, 1), matrix);
            QCOMPARE(target.LastStatus(), RasterStatus::Ok);
        }
        const QImage result = Straight(image);
        for (int i = 0; i < 14; ++i)
            QCOMPARE(result.pixel(i, 1), i >= 3 && i < 10 ? kRed : 0u);
        QCOMPARE(result.pixel(5, 0), 0u);
    }

    // One white column in four, reduced to a quarter: averaging sees the white,
    // plain bilinear samples between two black columns.
    void highQualityAveragesWhenReducing_data() {
        QTest::addColumn<bool>("highQuality");
        QTest::addColumn<int>("grey");
        QTest::newRow("bilinear") << false << 0;
        QTest::newRow("high-quality bilinear") << true << 64;
    }
    void highQualityAveragesWhenReducing() {
        QFETCH(bool, highQuality);
        QFETCH(int, grey);
        QImage picture = Solid(16, 4, 0xFF000000);
        for (int x = 0; x < 16; x += 4) {
            for (int y = 0; y < 4; ++y)
                picture.setPixel(x, y, kWhite);
        }
        QImage image = Surface(4, 1);
        {
            CRasterTarget target(image);
            if (highQuality)
                target.SetInterpolation(InterpolationMode::HighQualityBilinear);
            // Source x maps to 0.25x - 0.375, so the edges -0.5 and 15.5 land on -0.5 and 3.5,
            // exactly the four destination pixels. Destination centre 0 reads source x = 1.5,
            // between two black columns, so bilinear gives 0. Averaging columns 0..3, which hold
            // one white column, gives 255 / 4, about 64.
            QTransform matrix = QTransform::fromTranslate(-0.375, -0.375);
            matrix.scale(0.25, 0.25);
            target.DrawImage(picture, QRectF(-0.5, -0.5, 16, 4), matrix);
        }
        const QImage result = Straight(image);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(Near(result.pixel(i, 0), qRgb(grey, grey, grey), 1),
                     qPrintable(QString::number(result.pixel(i, 0), 16)));
    }

    // Failures set LastStatus without stopping later calls. A target on a null image is not open.
    // A null source image and a matrix with zero x scale are refused.
    void failuresAreRecordedAndDrawingGoesOn() {
        QImage none;
        CRasterTarget closed(none);
        QVERIFY(!closed.IsOpen());
        closed.Clear(kRed);
        QCOMPARE(closed.LastStatus(), RasterStatus::NotOpen);

        QImage image = Surface(4, 4);
        CRasterTarget target(image);
        target.DrawImage(QImage(), QRectF(-0.5, -0.5, 1, 1), QTransform());
        QCOMPARE(target.LastStatus(), RasterStatus::InvalidParameter);
        target.FillRectangle(QRect(0, 0, 1, 1), kRed);
        // A successful call does not reset the status, so it still shows the last failure.
        QCOMPARE(target.LastStatus(), RasterStatus::InvalidParameter); // the last failure stays
        target.DrawImage(Solid(1, 1, kBlue), QRectF(-0.5, -0.5, 1, 1), QTransform::fromScale(0, 1));
        QCOMPARE(target.LastStatus(), RasterStatus::InvalidParameter);
        target.DrawImage(Solid(1, 1, kBlue), QRect(1, 1, 1, 1));
        // The fill and the draw after the failures still reach the image.
        QCOMPARE(Straight(image).pixel(0, 0), kRed);
        QCOMPARE(Straight(image).pixel(1, 1), kBlue);
    }
};

VITRELLE_TEST(TestRasterTarget);
#include "tst_RasterTarget.moc"
