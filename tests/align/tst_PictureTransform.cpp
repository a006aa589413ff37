/*
 * Tests PictureTransform and AffineMap without any layer. It checks Map and Unmap against
 * hand-worked points, the round trip through ToAffine and FromAffine, composition with After and
 * inversion, and a zero scale. The rows fix the order of the parts: mirror first, then the scales,
 * then the turn, then the offset. Y grows downward, so a positive angle turns clockwise on screen.
 */
#include "common/AlignFixtures.h"
#include "common/TestRegistry.h"

#include <QTest>

using namespace alignment;

class TestPictureTransform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mapsAsWritten_data() {
        QTest::addColumn<PictureTransform>("transform");
        QTest::addColumn<QPointF>("picture");
        QTest::addColumn<QPointF>("canvas");
        // Move: (2, 2) + (5, −3) = (7, −1). Scale per axis: (1, 1) becomes (1 × 2, 1 × 3) = (2,
        // 3).
        QTest::newRow("move") << Transform(0, 1, 1, false, 5, -3) << QPointF(2, 2)
                              << QPointF(7, -1);
        QTest::newRow("scale per axis")
            << Transform(0, 2, 3, false, 0, 0) << QPointF(1, 1) << QPointF(2, 3);
        // Y grows downward: a quarter turn clockwise takes the X axis onto Y.
        QTest::newRow("quarter turn")
            << Transform(90, 1, 1, false, 0, 0) << QPointF(1, 0) << QPointF(0, 1);
        // (1, 0) mirrored is (−1, 0), scaled by 2 on X is (−2, 0), turned a quarter is (0, −2),
        // and moved by (10, 10) is (10, 8).
        QTest::newRow("mirror before scale and turn")
            << Transform(90, 2, 1, true, 10, 10) << QPointF(1, 0) << QPointF(10, 8);
    }
    void mapsAsWritten() {
        QFETCH(PictureTransform, transform);
        QFETCH(QPointF, picture);
        QFETCH(QPointF, canvas);
        // Unmap must take the canvas point back to the picture point within the same 1e-12.
        QVERIFY(Distance(transform.Map(picture), canvas) < 1e-12);
        QVERIFY(Distance(transform.Unmap(canvas), picture) < 1e-12);
    }

    // Taking a transform apart gives it back, mirrors and quarter turns
    // included.
    void affineRoundTrip_data() {
        QTest::addColumn<PictureTransform>("transform");
        QTest::newRow("identity") << Transform(0, 1, 1, false, 0, 0);
        QTest::newRow("turned, scaled per axis") << Transform(37.5, 1.5, 0.25, false, -3, 8);
        QTest::newRow("mirrored") << Transform(200, 0.5, 2, true, 100, -40);
        QTest::newRow("half turn") << Transform(180, 1, 1, false, 9, 9);
        QTest::newRow("three quarters mirrored") << Transform(270, 3, 3, true, 0, 1);
    }
    void affineRoundTrip() {
        QFETCH(PictureTransform, transform);
        const PictureTransform back = FromAffine(ToAffine(transform));
        // Rotation is compared through TurnBetween, so equal angles written differently agree. It
        // must come back normalised to [0, 360), for example 270° rather than −90°.
        QCOMPARE(back.mirrored, transform.mirrored);
        QVERIFY(std::fabs(TurnBetween(back.rotation, transform.rotation)) < 1e-9);
        QVERIFY(back.rotation >= 0 && back.rotation < 360);
        QVERIFY(std::fabs(back.scaleX - transform.scaleX) < 1e-12);
        QVERIFY(std::fabs(back.scaleY - transform.scaleY) < 1e-12);
        QVERIFY(Distance(back.offset, transform.offset) < 1e-12);
    }

    void composesAndInverts() {
        const AffineMap first = ToAffine(Transform(30, 2, 1, false, 4, 5));
        const AffineMap second = ToAffine(Transform(-10, 0.5, 3, true, -1, 7));
        const QPointF p(3, -8);
        // second.After(first) applies first, then second, matching two Map calls in that order.
        QVERIFY(Distance(second.After(first).Map(p), second.Map(first.Map(p))) < 1e-12);
        QVERIFY(Distance(first.Inverted().Map(first.Map(p)), p) < 1e-12);
    }

    // A transform with a zero scale has no inverse; nothing that is not a
    // number comes out of it.
    void zeroScaleUnmapsToTheOrigin() {
        // Scale X is zero, so the transform has no inverse. Unmap gives the origin rather than
        // NaN, and FromAffine still gives a finite rotation and scale.
        const PictureTransform flat = Transform(0, 0, 1, false, 5, 5);
        const QPointF back = flat.Unmap(QPointF(3, 3));
        QCOMPARE(back, QPointF(0, 0));
        const PictureTransform apart = FromAffine(ToAffine(flat));
        QVERIFY(std::isfinite(apart.rotation) && std::isfinite(apart.scaleX));
    }
};

VITRELLE_TEST(TestPictureTransform);
#include "tst_PictureTransform.moc"
