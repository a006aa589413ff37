/*
 * Checks FitPointPairs, which turns pairs of points (where a picture point sits now, where it
 * should go) into a new PictureTransform, plus the fit's kind, any problem found, per-pair
 * residuals, their rms and whether a mirrored fit would be better. Hand-worked rows pin exact
 * numbers at the identity placement. ExactPairs builds pairs from two known placements, so the fit
 * must give back the second. The other tests cover no pairs, NaN input, and offering or taking a
 * mirror. Each test reads only the PointFit that a FitPointPairs call returns.
 */
#include "common/AlignFixtures.h"
#include "common/TestRegistry.h"

#include "align/PointFit.h"

#include <QTest>

using namespace alignment;

// These declarations let FitKind, FitProblem and the pair vector go through QTest data columns and
// QFETCH/QTEST; without them the data functions do not compile.
Q_DECLARE_METATYPE(FitKind)
Q_DECLARE_METATYPE(FitProblem)
Q_DECLARE_METATYPE(std::vector<PointPair>)

namespace {

// Pairs that take picture points, placed by current, onto where wanted
// places them.
std::vector<PointPair> ExactPairs(const PictureTransform& current, const PictureTransform& wanted,
                                  std::initializer_list<QPointF> picturePoints) {
    std::vector<PointPair> pairs;
    // Pairs keep the order of picturePoints, so a test that keeps only the first few pairs keeps
    // the first few points; an empty list gives no pairs.
    for (const QPointF p : picturePoints)
        pairs.push_back({current.Map(p), wanted.Map(p)});
    return pairs;
}

// True only when every number of the transform, the rms and each residual is finite; with no
// residuals the loop adds nothing and the other checks decide.
bool Finite(const PointFit& fit) {
    const PictureTransform& t = fit.transform;
    bool finite = std::isfinite(t.rotation) && std::isfinite(t.scaleX) && std::isfinite(t.scaleY) &&
                  std::isfinite(t.offset.x()) && std::isfinite(t.offset.y()) &&
                  std::isfinite(fit.rms);
    for (double r : fit.residuals)
        finite = finite && std::isfinite(r);
    return finite;
}

const PictureTransform identity;

} // namespace

// Data-driven tests: each _data function adds rows, and the test of the same name runs once per
// row, fetching its columns.
class TestPointFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Cases worked by hand, the picture placed at the origin at its natural
    // size: what is fitted, where the picture goes, and each pair's residual.
    void handWorked_data() {
        // The kind and problem columns are never fetched: QTEST in handWorked compares against
        // them by column name.
        QTest::addColumn<std::vector<PointPair>>("pairs");
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<FitKind>("kind");
        QTest::addColumn<FitProblem>("problem");
        QTest::addColumn<PictureTransform>("expected");
        QTest::addColumn<std::vector<double>>("residuals");

        // A single pair can only move the picture: offset = target − point = (13 − 10, 16 − 20) =
        // (3, −4), leaving no residual.
        QTest::newRow("one pair moves")
            << std::vector<PointPair>{{{10, 20}, {13, 16}}} << false << FitKind::Translation
            << FitProblem::None << Transform(0, 1, 1, false, 3, -4) << std::vector<double>{0};
        // (0, 0) stays at (10, 10); (10, 0) lands 20 below it: twice the
        // size, a quarter turn clockwise.
        QTest::newRow("two pairs turn and scale")
            << std::vector<PointPair>{{{0, 0}, {10, 10}}, {{10, 0}, {10, 30}}} << false
            << FitKind::Similarity << FitProblem::None << Transform(90, 2, 2, false, 10, 10)
            << std::vector<double>{0, 0};
        // (0, 0) → (5, 5) gives the offset; (10, 0) → (25, 5) spans 20 for 10 across, scale X 2;
        // (0, 10) → (5, 35) spans 30 for 10 down, scale Y 3.
        QTest::newRow("three pairs scale each axis")
            << std::vector<PointPair>{{{0, 0}, {5, 5}}, {{10, 0}, {25, 5}}, {{0, 10}, {5, 35}}}
            << false << FitKind::PerAxis << FitProblem::None << Transform(0, 2, 3, false, 5, 5)
            << std::vector<double>{0, 0, 0};
        // Twice the size moved by (3, 4), the corners' X pushed by ±0.5 in
        // the pattern x·y, which no fit without shear can follow: the least
        // squares leave exactly that push on each corner and none on the
        // centre.
        QTest::newRow("five pairs, least squares")
            << std::vector<PointPair>{{{0, 0}, {3.5, 4}},
                                      {{10, 0}, {22.5, 4}},
                                      {{0, 10}, {2.5, 24}},
                                      {{10, 10}, {23.5, 24}},
                                      {{5, 5}, {13, 14}}}
            << false << FitKind::PerAxis << FitProblem::None << Transform(0, 2, 2, false, 3, 4)
            << std::vector<double>{0.5, 0.5, 0.5, 0.5, 0};
        // The same five with one scale: the points are symmetric, so the
        // scales per axis were equal anyway.
        QTest::newRow("five pairs, aspect kept")
            << std::vector<PointPair>{{{0, 0}, {3.5, 4}},
                                      {{10, 0}, {22.5, 4}},
                                      {{0, 10}, {2.5, 24}},
                                      {{10, 10}, {23.5, 24}},
                                      {{5, 5}, {13, 14}}}
            << true << FitKind::Similarity << FitProblem::None << Transform(0, 2, 2, false, 3, 4)
            << std::vector<double>{0.5, 0.5, 0.5, 0.5, 0};
        // Four pairs of a picture stretched to twice its width: with one
        // scale asked, the least squares take 1.5 and leave each pair 5 off.
        const std::vector<PointPair> stretched{
            {{-10, 0}, {-20, 0}}, {{10, 0}, {20, 0}}, {{0, 10}, {0, 10}}, {{0, -10}, {0, -10}}};
        // With both centroids at the origin the one scale is Σ p·t / Σ |p|² = (200 + 200 + 100 +
        // 100) / 400 = 1.5; the x points then land at 15 instead of 20 and the y points at 15
        // instead of 10.
        QTest::newRow("four pairs, aspect kept")
            << stretched << true << FitKind::Similarity << FitProblem::None
            << Transform(0, 1.5, 1.5, false, 0, 0) << std::vector<double>{5, 5, 5, 5};
        // Two scales follow the stretch exactly: 20 for 10 across, 10 for 10 down.
        QTest::newRow("four pairs, scale per axis")
            << stretched << false << FitKind::PerAxis << FitProblem::None
            << Transform(0, 2, 1, false, 0, 0) << std::vector<double>{0, 0, 0, 0};
        // Both pairs start at (4, 4), which fixes no turn or scale, so only a move is fitted: the
        // targets' mean (15, 10) minus (4, 4) gives (11, 6), and (15, 10) is 5 from each target.
        QTest::newRow("two identical moving points")
            << std::vector<PointPair>{{{4, 4}, {10, 10}}, {{4, 4}, {20, 10}}} << false
            << FitKind::Translation << FitProblem::CoincidentPoints
            << Transform(0, 1, 1, false, 11, 6) << std::vector<double>{5, 5};
        // Here the targets coincide: the starts' mean (5, 0) moves to (7, 7), offset (2, 7); (0,
        // 0) lands at (2, 7) and (10, 0) at (12, 7), each 5 from (7, 7).
        QTest::newRow("two identical targets")
            << std::vector<PointPair>{{{0, 0}, {7, 7}}, {{10, 0}, {7, 7}}} << false
            << FitKind::Translation << FitProblem::CoincidentPoints
            << Transform(0, 1, 1, false, 2, 7) << std::vector<double>{5, 5};
        // Collinear points fix no scale across their line: one scale.
        QTest::newRow("collinear triple")
            << std::vector<PointPair>{{{0, 0}, {0, 0}}, {{5, 5}, {10, 10}}, {{10, 10}, {20, 20}}}
            << false << FitKind::Similarity << FitProblem::CollinearPoints
            << Transform(0, 2, 2, false, 0, 0) << std::vector<double>{0, 0, 0};
        // The starts span a plane but the targets lie on the x axis; with an empty residual column
        // this row's transform is never compared, only kind, problem, finite output and one
        // residual per pair.
        QTest::newRow("collinear targets")
            << std::vector<PointPair>{{{0, 0}, {0, 0}}, {{10, 0}, {10, 0}}, {{0, 10}, {20, 0}}}
            << false << FitKind::Similarity << FitProblem::CollinearPoints
            << Transform(0, 1, 1, false, 0, 0) << std::vector<double>{};
    }
    void handWorked() {
        QFETCH(std::vector<PointPair>, pairs);
        QFETCH(bool, keepAspect);
        QFETCH(PictureTransform, expected);
        QFETCH(std::vector<double>, residuals);
        // Every row uses keepAspect as the first option and leaves the second false, as in
        // aMirrorIsOffered's first fit, which keeps the handedness.
        const PointFit fit = FitPointPairs(pairs, identity, {keepAspect, false});
        QTEST(fit.kind, "kind");
        QTEST(fit.problem, "problem");
        QVERIFY(Finite(fit));
        // Even the fallback rows must return one residual per pair.
        QCOMPARE(fit.residuals.size(), pairs.size());
        if (residuals.empty())
            return; // only the fallback is asked
        QCOMPARE(fit.transform.mirrored, expected.mirrored);
        // Hand rows are exact, so rotation, scales and offset must match to 1e-9; rotation goes
        // through TurnBetween rather than plain subtraction.
        QVERIFY2(std::fabs(TurnBetween(fit.transform.rotation, expected.rotation)) < 1e-9,
                 qPrintable(QString::number(fit.transform.rotation)));
        QVERIFY(std::fabs(fit.transform.scaleX - expected.scaleX) < 1e-9);
        QVERIFY(std::fabs(fit.transform.scaleY - expected.scaleY) < 1e-9);
        QVERIFY2(Distance(fit.transform.offset, expected.offset) < 1e-9,
                 qPrintable(QStringLiteral("%1, %2")
                                .arg(fit.transform.offset.x())
                                .arg(fit.transform.offset.y())));
        // The rms must be the root of the mean squared residual: for the five-pair rows √((4 ×
        // 0.25 + 0) / 5) = √0.2 ≈ 0.447; for the stretched row with aspect kept, 5.
        double sum = 0;
        for (size_t i = 0; i < residuals.size(); ++i) {
            QVERIFY(std::fabs(fit.residuals[i] - residuals[i]) < 1e-9);
            sum += residuals[i] * residuals[i];
        }
        QVERIFY(std::fabs(fit.rms - std::sqrt(sum / double(residuals.size()))) < 1e-9);
    }

    // With no pairs the fit reports kind None and keeps the current placement's offset (5, 6) and
    // rotation 12; this call uses FitPointPairs' default options.
    void noPairsLeaveThePictureWhereItIs() {
        const PictureTransform current = Transform(12, 2, 1, true, 5, 6);
        const PointFit fit = FitPointPairs({}, current);
        QCOMPARE(fit.kind, FitKind::None);
        QCOMPARE(fit.transform.offset, current.offset);
        QCOMPARE(fit.transform.rotation, current.rotation);
    }

    // One NaN coordinate gives kind None and InvalidPoints even though the other pair is valid,
    // and no NaN may reach the transform, rms or residuals.
    void pointsNotNumbersFitNothing() {
        const std::vector<PointPair> pairs{{{0, 0}, {1, 1}}, {{qQNaN(), 0}, {5, 5}}};
        const PointFit fit = FitPointPairs(pairs, identity);
        QCOMPARE(fit.kind, FitKind::None);
        QCOMPARE(fit.problem, FitProblem::InvalidPoints);
        QVERIFY(Finite(fit));
    }

    // Pairs placed exactly on a picture that lies somewhere already give
    // back the placement they were made from, to 0.01° and 0.001 in scale.
    void exactPairsRecoverTheTransform_data() {
        QTest::addColumn<PictureTransform>("current");
        QTest::addColumn<PictureTransform>("wanted");
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<int>("count");
        QTest::newRow("two pairs, turned and scaled")
            << Transform(0, 1, 1, false, 0, 0) << Transform(17.3, 1.37, 1.37, false, 40, -12)
            << false << 2;
        QTest::newRow("two pairs onto a turned layer")
            << Transform(200, 0.5, 0.5, false, 300, 90) << Transform(3.25, 2, 2, false, 11, 12)
            << false << 2;
        // The current layer is scaled 2 by 1, and the wanted 3 by 1.5 keeps that 2:1 ratio (3/2 =
        // 1.5/1 = 1.5); from two pairs the fit must carry the layer's own ratio into both axes.
        QTest::newRow("two pairs keep a layer's own aspect")
            << Transform(30, 2, 1, false, 0, 0) << Transform(75, 3, 1.5, false, 100, 100) << false
            << 2;
        QTest::newRow("three pairs, scale per axis")
            << Transform(10, 1, 1, false, 5, 5) << Transform(-33, 0.8, 1.9, false, 250, 400)
            << false << 3;
        // Both placements are mirrored, so the fit must stay mirrored without the mirror option
        // and offer no flip.
        QTest::newRow("five pairs, scale per axis on a mirrored layer")
            << Transform(123, 1.5, 0.7, true, -50, 20) << Transform(1.01, 0.52, 1.99, true, 7, 8)
            << false << 5;
        QTest::newRow("four pairs, aspect kept")
            << Transform(0, 1, 1, false, 0, 0) << Transform(90, 0.5, 0.5, false, 600, 0) << true
            << 4;
    }
    void exactPairsRecoverTheTransform() {
        QFETCH(PictureTransform, current);
        QFETCH(PictureTransform, wanted);
        QFETCH(bool, keepAspect);
        QFETCH(int, count);
        const std::vector<PointPair> all =
            ExactPairs(current, wanted, {{12, 30}, {980, 45}, {500, 700}, {30, 650}, {700, 300}});
        // Each row fits on the first count of the five points, so the two-pair rows use (12, 30)
        // and (980, 45).
        const std::vector<PointPair> pairs(all.begin(), all.begin() + count);
        const PointFit fit = FitPointPairs(pairs, current, {keepAspect, false});
        QCOMPARE(fit.transform.mirrored, wanted.mirrored);
        QVERIFY2(std::fabs(TurnBetween(fit.transform.rotation, wanted.rotation)) < 0.01,
                 qPrintable(QString::number(fit.transform.rotation)));
        QVERIFY(std::fabs(fit.transform.scaleX - wanted.scaleX) < 0.001);
        QVERIFY(std::fabs(fit.transform.scaleY - wanted.scaleY) < 0.001);
        // The 1000 × 800 area covers the five points, which span 12 to 980 across and 30 to 700
        // down.
        QVERIFY(CornerErrorOf(fit.transform, wanted, 1000, 800).largest < 1e-6);
        QVERIFY(fit.rms < 1e-6);
        // current and wanted share their mirrored flag in every row, so no flip may be offered.
        QVERIFY(!fit.mirrorFitsBetter);
    }

    // Points of a mirrored picture: the fit keeps the handedness and offers
    // the flip, which then fits exactly.
    void aMirrorIsOffered_data() {
        QTest::addColumn<bool>("keepAspect");
        QTest::newRow("scale per axis") << false;
        QTest::newRow("aspect kept") << true;
    }
    void aMirrorIsOffered() {
        QFETCH(bool, keepAspect);
        // The wanted placement is mirrored while the current one, identity, is not.
        const PictureTransform wanted = Transform(20, 1.2, 1.2, true, 400, 100);
        const std::vector<PointPair> pairs =
            ExactPairs(identity, wanted, {{0, 0}, {300, 20}, {40, 200}, {280, 260}});
        // With the second option false the fit keeps the unmirrored handedness, cannot follow the
        // points (rms over 10) and reports that a mirror fits better; MirroredPoints is checked
        // only with scale per axis.
        const PointFit kept = FitPointPairs(pairs, identity, {keepAspect, false});
        QVERIFY(kept.mirrorFitsBetter);
        QVERIFY(!kept.transform.mirrored);
        QVERIFY(kept.rms > 10);
        QVERIFY(Finite(kept));
        if (!keepAspect)
            QCOMPARE(kept.problem, FitProblem::MirroredPoints);

        // With the second option set the fit takes the mirror and lands exactly on the wanted
        // placement over the 300 × 300 area that holds the four points.
        const PointFit flipped = FitPointPairs(pairs, identity, {keepAspect, true});
        QVERIFY(flipped.transform.mirrored);
        QVERIFY(!flipped.mirrorFitsBetter);
        QCOMPARE(flipped.problem, FitProblem::None);
        QVERIFY(flipped.rms < 1e-6);
        QVERIFY(CornerErrorOf(flipped.transform, wanted, 300, 300).largest < 1e-6);
    }

    // Pairs clicked with a pixel or two of error on a picture that is not
    // mirrored: no mirror is offered.
    void clickedPairsOfferNoMirror() {
        const PictureTransform wanted = Transform(5, 1.1, 1.1, false, 30, 40);
        std::vector<PointPair> pairs =
            ExactPairs(identity, wanted, {{0, 0}, {300, 20}, {40, 200}, {280, 260}});
        // Slips of about 1.4 to 2.1 pixels: their own rms is √((3.25 + 4.25 + 4 + 2) / 4) ≈ 1.84,
        // under the rms bound of 3.
        const std::array<QPointF, 4> slips{QPointF(1.5, -1), QPointF(-2, 0.5), QPointF(0, 2),
                                           QPointF(1, 1)};
        for (size_t i = 0; i < pairs.size(); ++i)
            pairs[i].target += slips[i];
        const PointFit fit = FitPointPairs(pairs, identity);
        QVERIFY(!fit.mirrorFitsBetter);
        // An rms above 0.1 shows the slips were not fitted away.
        QVERIFY(fit.rms > 0.1 && fit.rms < 3);
        QVERIFY(CornerErrorOf(fit.transform, wanted, 300, 260).largest < 5);
    }
};

VITRELLE_TEST(TestPointFit);
#include "tst_PointFit.moc"
