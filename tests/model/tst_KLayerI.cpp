/*
 * Checks the image layer. It covers building one from a picture file or decoded pixels, and
 * copying its store file on Duplicate. It covers the rounding and saturation that turn scales into
 * sizes, and folding a turn near 180 degrees into flips. It also covers the pending geometry of a
 * drag, the live-edit limits, and a pivot set on the canvas and kept in place by AnchorToPivot.
 * Rotation is held in hundredths of a degree, so 9000 is a quarter turn. Positions and sizes are
 * ints that saturate rather than wrap, as several rows check.
 */
#include "common/LayerFixtures.h"
#include "common/TestRegistry.h"

#include "imaging/CacheMan.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <limits>

#include <cmath>

using fixtures::Image;

Q_DECLARE_METATYPE(KPointF)

class TestKLayerI : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A layer made from a file names its store copy and takes the picture's size.
    void createFromFileAndDuplicate() {
        QTemporaryDir folder;
        // The folder name holds a dot, yet the display name still comes out as photo.png, the last
        // part of the path.
        const QString path = folder.filePath(QStringLiteral("dir.x/photo.png"));
        QDir().mkpath(folder.filePath(QStringLiteral("dir.x")));
        QImage picture(64, 48, QImage::Format_ARGB32);
        picture.fill(qRgb(10, 20, 30));
        QVERIFY(picture.save(path));

        auto cacheMan = std::make_shared<CCacheMan>(CCacheMan::BudgetFromMegabytes(16));
        // With a null holder the picture comes from the file at path. The layer takes its natural
        // size at scale 1 and gets a key whose store entry the cache can load.
        const ImageLayerPtr layer = CreateImageLayer(cacheMan, nullptr, path);
        QVERIFY(layer);
        QCOMPARE(layer->GetBounds(), QRect(0, 0, 64, 48));
        QCOMPARE(layer->naturalWidth, 64);
        QCOMPARE(layer->naturalHeight, 48);
        QCOMPARE(layer->scaleX, 1.0f);
        QCOMPARE(layer->GetDisplayName(), QStringLiteral("photo.png"));
        QVERIFY(!layer->imageKey.isEmpty());
        QVERIFY(cacheMan->GetImage(layer->imageKey));

        // Keys compare without regard to case, also when the file is copied.
        const auto sameKeyOtherCase = std::static_pointer_cast<CKLayerI>(layer->Clone());
        sameKeyOtherCase->imageKey = layer->imageKey.toLower();
        // Duplicate still finds the store file under the lowercased key, so store keys match
        // without regard to case.
        QVERIFY(sameKeyOtherCase->Duplicate());

        // Duplicate copies the store file under a new key, so the file bytes match but the layers
        // are not Equals, their keys differing.
        const auto copy = std::static_pointer_cast<CKLayerI>(layer->Duplicate());
        QVERIFY(copy);
        QVERIFY(copy->imageKey != layer->imageKey);
        QVERIFY(!copy->Equals(*layer));
        QFile original(*cacheMan->GetStore().FullPath(layer->imageKey));
        QFile duplicate(*cacheMan->GetStore().FullPath(copy->imageKey));
        QVERIFY(original.open(QIODevice::ReadOnly) && duplicate.open(QIODevice::ReadOnly));
        QCOMPARE(duplicate.readAll(), original.readAll());
    }

    void createFromDecodedPicture() {
        auto cacheMan = std::make_shared<CCacheMan>(CCacheMan::BudgetFromMegabytes(16));
        QImage picture(5, 7, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        auto holder = std::make_shared<CBitmapHolder>();
        QVERIFY(holder->CopyFrom(picture));
        // The pixels come from the holder; the path only supplies the name, the part after the
        // last backslash.
        const ImageLayerPtr layer =
            CreateImageLayer(cacheMan, holder, QStringLiteral("C:\\clip\\貼り付け"));
        QVERIFY(layer);
        QCOMPARE(layer->GetBounds(), QRect(0, 0, 5, 7));
        QCOMPARE(layer->name, QStringLiteral("貼り付け"));
    }

    void failedCreationAndDuplicate() {
        QTemporaryDir folder;
        const QString junk = folder.filePath(QStringLiteral("junk.png"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no picture here");
        file.close();
        auto cacheMan = std::make_shared<CCacheMan>(CCacheMan::BudgetFromMegabytes(16));
        // A file that does not decode and a file that does not exist both give null.
        QVERIFY(!CreateImageLayer(cacheMan, nullptr, junk));
        QVERIFY(!CreateImageLayer(cacheMan, nullptr, folder.filePath(QStringLiteral("none.png"))));

        // A layer whose store file is gone cannot be duplicated.
        auto orphan = Image(3, 3);
        orphan->cacheMan = cacheMan;
        orphan->imageKey = QStringLiteral("TMP09999");
        QVERIFY(!orphan->Duplicate());
    }

    void sizeFromScale_data() {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("expected");
        // Sizes round up, so 33.3 gives 34. An overshoot of 0.005 above a whole number counts as
        // float noise and rounds down, while 0.02 rounds up.
        QTest::newRow("33.3 rounds up") << 33.3f << 34;
        QTest::newRow("whole") << 100.0f << 100;
        QTest::newRow("tiny overshoot rounds down") << 100.005f << 100;
        QTest::newRow("larger overshoot rounds up") << 100.02f << 101;
        QTest::newRow("zero") << 0.0f << 0;
        QTest::newRow("just below whole") << 99.999f << 100;
        // 6000 * 0.3f lands a hair above 1800 in float, and must still give 1800.
        QTest::newRow("large picture, float noise") << 6000.0f * 0.3f << 1800;
        // Out-of-range and infinite values saturate at INT_MAX, and NaN gives 0.
        QTest::newRow("beyond the int range") << 4e11f << INT_MAX;
        QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << INT_MAX;
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0;
    }
    void sizeFromScale() {
        QFETCH(float, value);
        QFETCH(int, expected);
        QCOMPARE(SizeFromScale(value), expected);
    }

    void effectiveRotation_data() {
        QTest::addColumn<float>("rotation");
        QTest::addColumn<bool>("flipV");
        QTest::addColumn<bool>("flipH");
        QTest::addColumn<float>("angle");
        QTest::addColumn<bool>("effV");
        QTest::addColumn<bool>("effH");
        QTest::addColumn<bool>("folded");
        // A turn within one degree of a half turn folds, from either side and after any whole
        // turns. Both flips toggle and the angle keeps only the remainder from 180: 17900 gives
        // -100, and 90000 (two and a half turns) gives 0.
        QTest::newRow("none") << 0.0f << false << false << 0.0f << false << false << false;
        QTest::newRow("half turn") << 18000.0f << false << false << 0.0f << true << true << true;
        QTest::newRow("-180.50 degrees")
            << -18050.0f << false << false << -50.0f << true << true << true;
        QTest::newRow("lower fold edge")
            << 17900.0f << false << false << -100.0f << true << true << true;
        QTest::newRow("upper fold edge")
            << 18100.0f << true << false << 100.0f << false << true << true;
        // 18101 is one hundredth past the fold, so the rotation and flips come back untouched.
        QTest::newRow("just outside the fold")
            << 18101.0f << false << false << 18101.0f << false << false << false;
        // Outside the fold, negative turns are brought into 0 to 36000: -9000 gives 27000, and
        // -36000 gives 0, with the flips as set.
        QTest::newRow("-90 degrees")
            << -9000.0f << false << true << 27000.0f << false << true << false;
        QTest::newRow("full negative turn")
            << -36000.0f << true << true << 0.0f << true << true << false;
        QTest::newRow("two turns and a half")
            << 90000.0f << false << false << 0.0f << true << true << true;
    }
    void effectiveRotation() {
        QFETCH(float, rotation);
        QFETCH(bool, flipV);
        QFETCH(bool, flipH);
        auto layer = Image(10, 10);
        layer->rotation = rotation;
        layer->flipVertical = flipV;
        layer->flipHorizontal = flipH;
        // angle starts at -1, a value no row expects, so an angle left unset would fail.
        float angle = -1;
        bool effV = false;
        bool effH = false;
        const bool folded = layer->GetEffectiveRotation(angle, effV, effH);
        QTEST(angle, "angle");
        QTEST(effV, "effV");
        QTEST(effH, "effH");
        QTEST(folded, "folded");
    }

    void typedSizesKeepScaleCoupled() {
        auto layer = Image(100, 200);
        // Natural size 100 by 200: scale 0.333 gives 33.3, rounded up to 34. false leaves the
        // other axis alone.
        layer->SetScaleXValue(0.333f, false);
        QCOMPARE(layer->width, 34);
        QCOMPARE(layer->height, 200); // the other axis untouched
        layer->SetWidthValue(34, false);
        // A typed width sets the scale from the natural width: 34 / 100 = 0.34.
        QCOMPARE(layer->scaleX, 0.34f);

        layer->SetWidthValue(-50, true); // the absolute value of what was typed
        QCOMPARE(layer->width, 50);
        // With true the scale carries to both axes: 50 / 100 = 0.5, so the height is 200 * 0.5 =
        // 100.
        QCOMPARE(layer->scaleX, 0.5f);
        QCOMPARE(layer->scaleY, 0.5f);
        QCOMPARE(layer->height, 100);

        // 300 / 200 = 1.5 on both axes, so the width is 100 * 1.5 = 150.
        layer->SetHeightValue(300, true);
        QCOMPARE(layer->scaleY, 1.5f);
        QCOMPARE(layer->scaleX, 1.5f);
        QCOMPARE(layer->width, 150);

        // The negative scale is taken as 0.25, so the height is 200 * 0.25 = 50. false leaves the
        // width at 150.
        layer->SetScaleYValue(-0.25f, false);
        QCOMPARE(layer->scaleY, 0.25f);
        QCOMPARE(layer->height, 50);
        QCOMPARE(layer->width, 150);

        // The most negative number has no positive counterpart: the largest size.
        layer->SetWidthValue(INT_MIN, false);
        QCOMPARE(layer->width, INT_MAX);
    }

    void boundsOfUnturnedLayerKeepStoredSize() {
        // 201 * 0.5 = 100.5 is the float width, but the box uses the stored int width of 101
        // rather than recomputing it.
        auto layer = Image(201, 10);
        layer->scaleX = 0.5f;
        layer->width = 101;
        QCOMPARE(layer->GetRectF().width, 100.5f);
        QCOMPARE(layer->GetBounds(), QRect(0, 0, 101, 10));
    }

    void boundsOfTurnedLayer() {
        auto layer = Image(100, 50);
        // Turned a quarter about its centre, the 100 by 50 box becomes 50 wide and 100 high around
        // the same centre; -27000 is the same quarter turn.
        layer->rotation = 9000;
        QCOMPARE(layer->GetBounds(), QRect(25, -25, 50, 100));
        layer->rotation = -27000; // the same turn
        QCOMPARE(layer->GetBounds(), QRect(25, -25, 50, 100));
    }

    void pendingGeometry() {
        // Natural 100 by 100 at (5, 6) and scale 0.5, so the committed rect is 50 by 50.
        auto layer = Image(100, 100, 5, 6, 0.5f);
        layer->BeginPendingGeometry();
        QVERIFY(layer->HasPendingGeometry());
        // Beginning copies the committed geometry into the pending fields.
        QCOMPARE(layer->GetPendingRectF(), layer->GetRectF());

        layer->pendingX = 20;
        layer->pendingScaleX = 2;
        layer->pendingWidth = 200;
        layer->BeginPendingGeometry(); // already pending: must not reset the drag
        QCOMPARE(layer->pendingX, 20);
        QCOMPARE(layer->GetRectF(), (KRectF{5, 6, 50, 50})); // committed geometry still drawn
        // The pending rect reads pendingX and pendingWidth. Its y and height still come from the
        // copy made by the first begin.
        QCOMPARE(layer->GetPendingRectF(), (KRectF{20, 6, 200, 50}));

        // Commit moves the pending values into the committed fields and ends the pending state.
        layer->CommitPendingGeometry();
        QVERIFY(!layer->HasPendingGeometry());
        QCOMPARE(layer->x, 20);
        QCOMPARE(layer->width, 200);
        QCOMPARE(layer->GetRectF(), (KRectF{20, 6, 200, 50}));
    }

    void liveEditable_data() {
        QTest::addColumn<bool>("useLowRes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("live");
        // 100 * 80 = 8000 pixels. The layer is live when its pixel count is at most the limit, and
        // reduced copies make it live whatever the limit.
        QTest::newRow("at the limit") << false << qint64(100 * 80) << true;
        QTest::newRow("over the limit") << false << qint64(100 * 80 - 1) << false;
        QTest::newRow("reduced copies stand in") << true << qint64(0) << true;
    }
    void liveEditable() {
        QFETCH(bool, useLowRes);
        QFETCH(qint64, limit);
        QTEST(Image(100, 80)->CanShowLive(useLowRes, limit), "live");
    }

    void liveEditableDoesNotOverflowForHugePictures() {
        // 70000 * 70000 = 4.9e9 is past 32-bit range, so this row checks that the pixel count is
        // not wrapped into a smaller number.
        QVERIFY(!Image(70000, 70000)->CanShowLive(false, 2'000'000'000));
    }

    // The pivot is stored in source pixels: ((p - x + 0.5) / scale - 0.5).
    void pivotAt_data() {
        QTest::addColumn<float>("rotation");
        QTest::addColumn<KPointF>("point");
        QTest::addColumn<bool>("hasPivot");
        QTest::addColumn<KPointF>("pivot");
        // Image(20, 10, 10, 10, 2) covers x 10 to 50 and y 10 to 30. For the pixel centre (29.5,
        // 19.5): (29.5 - 10 + 0.5) / 2 - 0.5 = 9.5 and (19.5 - 10 + 0.5) / 2 - 0.5 = 4.5.
        QTest::newRow("centre pixel, scale 2")
            << 0.0f << KPointF{29.5f, 19.5f} << true << KPointF{9.5f, 4.5f};
        // (10 - 10 + 0.5) / 2 - 0.5 = -0.25, a quarter pixel left of the first source pixel
        // centre.
        QTest::newRow("top-left pixel")
            << 0.0f << KPointF{10, 10} << true << KPointF{-0.25f, -0.25f};
        // x 50 is the right edge, outside under the half-open rule, so no pivot is set.
        QTest::newRow("outside") << 0.0f << KPointF{50, 10} << false << KPointF{};
        // Turned a quarter: the point above the unturned rectangle is inside and
        // maps back onto the picture's left edge column.
        QTest::newRow("turned, inside")
            << 9000.0f << KPointF{29.5f, 0} << true << KPointF{-0.25f, 4.5f};
        QTest::newRow("turned, outside") << 9000.0f << KPointF{12, 12} << false << KPointF{};
    }
    void pivotAt() {
        QFETCH(float, rotation);
        QFETCH(KPointF, point);
        QFETCH(bool, hasPivot);
        QFETCH(KPointF, pivot);
        auto layer = Image(20, 10, 10, 10, 2); // covers 10..50 x 10..30
        layer->rotation = rotation;
        layer->hasPivot = true; // a stale pivot must be cleared when the point misses
        // On a miss SetPivotAt clears the pivot, which was set just above so that clearing shows.
        layer->SetPivotAt(point);
        QCOMPARE(layer->HasPivot(), hasPivot);
        if (hasPivot) {
            QVERIFY(qAbs(layer->layerPivotX - pivot.x) < 1e-4f);
            QVERIFY(qAbs(layer->layerPivotY - pivot.y) < 1e-4f);
        }
        layer->ClearPivot();
        QVERIFY(!layer->HasPivot());
    }

    // After a turn about its own pivot, the pivot's picture point is back on the
    // canvas point it was set at.
    // A pivot read from a file can lie anywhere: the position saturates.
    void anchorToFarPivotSaturates() {
        // Position (100, 50), natural size 80 by 60, scale 1.
        auto layer = Image(80, 60, 100, 50);
        layer->hasPivot = true;
        layer->AnchorToPivot({3e10f, -3e10f}, 90);
        QCOMPARE(layer->x, INT_MAX);
        QCOMPARE(layer->y, INT_MIN);
        // A NaN coordinate gives 0 rather than any saturated end.
        layer->AnchorToPivot({std::numeric_limits<float>::quiet_NaN(), 0}, 90);
        QCOMPARE(layer->x, 0);
    }

    void anchorToPivotKeepsPivotPointInPlace_data() {
        QTest::addColumn<float>("degrees");
        QTest::addColumn<float>("newScale");
        QTest::newRow("quarter turn") << 90.0f << 1.0f;
        QTest::newRow("odd turn") << 33.0f << 1.0f;
        QTest::newRow("negative turn") << -140.0f << 1.0f;
        QTest::newRow("resized, unturned") << 0.0f << 2.5f;
        QTest::newRow("resized and turned") << 215.0f << 0.4f;
    }
    void anchorToPivotKeepsPivotPointInPlace() {
        QFETCH(float, degrees);
        QFETCH(float, newScale);
        auto layer = Image(80, 60, 100, 50);
        // The pivot at (130, 70) lies inside the rect, which covers 100 to 180 by 50 to 110.
        const KPointF canvasPivot{130, 70};
        layer->SetPivotAt(canvasPivot);
        QVERIFY(layer->HasPivot());

        // true links the axes, so both scales take newScale before the turn.
        layer->SetScaleXValue(newScale, true);
        // rotation is held in hundredths, while AnchorToPivot takes degrees.
        layer->rotation = degrees * 100;
        layer->AnchorToPivot(canvasPivot, degrees);

        // Where does the pivot's picture point land now?
        const KRectF r = layer->GetRectF();
        // Inverts the pivot rule, x + (pivot + 0.5) * scale - 0.5, to find the unturned canvas
        // point, then turns it about the rect's centre.
        const KPointF local{r.x + (layer->layerPivotX + 0.5f) * layer->scaleX - 0.5f,
                            r.y + (layer->layerPivotY + 0.5f) * layer->scaleY - 0.5f};
        const KPointF landed = RotatePoint(RectCentre(r), local, degrees);
        // Half a pixel of slack, since the anchored position is stored as ints.
        QVERIFY2(std::fabs(landed.x - canvasPivot.x) <= 0.5f,
                 qPrintable(QString::number(landed.x)));
        QVERIFY2(std::fabs(landed.y - canvasPivot.y) <= 0.5f,
                 qPrintable(QString::number(landed.y)));
    }
};

VITRELLE_TEST(TestKLayerI);
#include "tst_KLayerI.moc"
