/*
 * Tests AlignPictures on synthetic pairs cut from one generated Scene. The target shows the scene
 * untransformed at 480 × 360, and the moving picture shows it through a known transform that the
 * alignment must find again, judged by where the moving picture's corners land. Further cases hide
 * part of the moving picture behind transparency, give pictures that share no content, and drive
 * the progress callback and the cancel flag. The scene is a const member and each slot builds its
 * own pictures from it, so no case depends on another having run first.
 */
#include "common/AlignFixtures.h"
#include "common/TestRegistry.h"

#include "align/AutoAlign.h"

#include <QTest>

using namespace alignment;

// Lets AutoAlignStatus be a QTest data column in failsWithoutCommonContent.
Q_DECLARE_METATYPE(AutoAlignStatus)

namespace {

// Width of every target picture; its height is three quarters of it, 480 × 3 / 4 = 360.
constexpr int targetSide = 480;

// The target shows the scene as it is; the moving picture shows it through
// toTarget, which alignment must find again.
struct SyntheticPair {
    QImage target;
    QImage moving;
};

// The target is drawn with the identity transform, so aligning moving onto target should give back
// toTarget itself.
SyntheticPair MakePair(const Scene& scene, QSize movingSize, const PictureTransform& toTarget) {
    return {scene.Picture(targetSide, targetSide * 3 / 4, PictureTransform{}),
            scene.Picture(movingSize.width(), movingSize.height(), toTarget)};
}

} // namespace

class TestAutoAlign : public QObject {
    Q_OBJECT

    const Scene scene{7, 220, targetSide};

private Q_SLOTS:
    // Pairs whose transform is known: the moving picture's corners land
    // within a tenth of a pixel of where they should.
    void findsKnownTransforms_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<PictureTransform>("toTarget");
        QTest::addColumn<bool>("keepAspect");
        // Each row changes one thing: a fractional shift, a turn with equal scales under
        // keepAspect, a quarter turn, a mirror, unequal scales, and an offset of 330 that leaves
        // 150 of the moving picture's 300 columns over the 480-wide target.
        QTest::newRow("shift") << QSize(300, 220) << Transform(0, 1, 1, false, 130.4, 80.7)
                               << false;
        QTest::newRow("turn and scale")
            << QSize(260, 200) << Transform(12, 1.3, 1.3, false, 120, 20) << true;
        QTest::newRow("quarter turn")
            << QSize(200, 260) << Transform(90, 1, 1, false, 360, 60) << false;
        QTest::newRow("mirrored") << QSize(280, 200) << Transform(-5, 0.9, 0.9, true, 350, 60)
                                  << false;
        QTest::newRow("scale per axis")
            << QSize(240, 240) << Transform(4, 1.25, 0.9, false, 80, 60) << false;
        QTest::newRow("half overlap")
            << QSize(300, 300) << Transform(3, 1, 1, false, 330, 20) << false;
    }
    void findsKnownTransforms() {
        QFETCH(QSize, size);
        QFETCH(PictureTransform, toTarget);
        QFETCH(bool, keepAspect);
        const SyntheticPair pair = MakePair(scene, size, toTarget);
        AutoAlignOptions options;
        options.keepAspect = keepAspect;
        // With keepAspect set, the found scales must come out exactly equal, which is checked at
        // the end.
        const AutoAlignResult result = AlignPictures(pair.moving, pair.target, options);
        QCOMPARE(result.status, AutoAlignStatus::Aligned);
        const CornerError error =
            CornerErrorOf(result.transform, toTarget, size.width(), size.height());
        QVERIFY2(error.largest < 0.1, qPrintable(QString::number(error.largest)));
        QCOMPARE(result.transform.mirrored, toTarget.mirrored);
        // These bounds only require plausible statistics: at least 16 matches, a share above a
        // tenth and at most one, and a residual from 0 up to but not including 0.5.
        QVERIFY(result.matches >= 16);
        QVERIFY(result.matchedShare > 0.1 && result.matchedShare <= 1);
        QVERIFY(result.residual >= 0 && result.residual < 0.5);
        if (keepAspect)
            QCOMPARE(result.transform.scaleX, result.transform.scaleY);
    }

    // Transparent parts of the moving picture are left out: a picture cut
    // out of the scene, with a disc of the wrong content masked away.
    void leavesTransparentPartsOut() {
        const PictureTransform toTarget = Transform(6, 1, 1, false, 100, 50);
        SyntheticPair pair = MakePair(scene, {280, 220}, toTarget);
        const QImage other = Scene(99, 220, targetSide).Picture(280, 220, PictureTransform{});
        // Copies a disc of radius 80 about the centre (140, 110) from an unrelated scene, then
        // masks with 0x00FFFFFF to clear each copied pixel's alpha. The disc holds wrong colours
        // that can only be ignored because they are transparent.
        for (int j = 0; j < 220; ++j) {
            for (int i = 0; i < 280; ++i) {
                if (std::hypot(i - 140, j - 110) < 80)
                    pair.moving.setPixel(i, j, other.pixel(i, j) & 0x00FFFFFF);
            }
        }
        const AutoAlignResult result = AlignPictures(pair.moving, pair.target);
        QCOMPARE(result.status, AutoAlignStatus::Aligned);
        QVERIFY(CornerErrorOf(result.transform, toTarget, 280, 220).largest < 0.1);
    }

    // Pictures that share nothing, and a flat one, are not aligned.
    void failsWithoutCommonContent_data() {
        QTest::addColumn<QImage>("moving");
        QTest::addColumn<AutoAlignStatus>("status");
        // A Scene built with other arguments than the test's own gives content that the target
        // lacks.
        QTest::newRow("another scene")
            << Scene(12345, 220, targetSide).Picture(300, 220, PictureTransform{})
            << AutoAlignStatus::NoCommonContent;
        QImage flat(300, 220, QImage::Format_ARGB32);
        flat.fill(qRgb(90, 120, 150));
        QTest::newRow("flat") << flat << AutoAlignStatus::NoCommonContent;
        QImage clear(300, 220, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        QTest::newRow("transparent") << clear << AutoAlignStatus::NoCommonContent;
        // A null image reports EmptyPicture, not NoCommonContent, so it is distinguished from a
        // picture that merely has nothing to match.
        QTest::newRow("no picture") << QImage() << AutoAlignStatus::EmptyPicture;
    }
    void failsWithoutCommonContent() {
        QFETCH(QImage, moving);
        const QImage target = scene.Picture(targetSide, targetSide * 3 / 4, PictureTransform{});
        const AutoAlignResult result = AlignPictures(moving, target);
        QTEST(result.status, "status");
        // Every failure status needs a message for the user. Aligned, checked at the end of
        // reportsProgressAndCancels, has none.
        QVERIFY(!AutoAlignMessage(result.status).isEmpty());
    }

    // Progress rises to the end; a cancel stops the work at the next step.
    void reportsProgressAndCancels() {
        const SyntheticPair pair = MakePair(scene, {300, 220}, Transform(0, 1, 1, false, 90, 40));
        std::vector<double> seen;
        AutoAlignOptions options;
        options.progress = [&](double share) { seen.push_back(share); };
        QCOMPARE(AlignPictures(pair.moving, pair.target, options).status, AutoAlignStatus::Aligned);
        // At least four reports, never falling, starting at exactly 0 and ending at exactly 1.
        QVERIFY(seen.size() >= 4);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(seen.front(), 0.0);
        QCOMPARE(seen.back(), 1.0);

        // The second progress report raises the flag. A final call count of 2 shows the work
        // stopped at its next check, before it could report again.
        std::atomic<bool> cancel = false;
        options.cancel = &cancel;
        int calls = 0;
        options.progress = [&](double) {
            if (++calls == 2)
                cancel = true;
        };
        const AutoAlignResult stopped = AlignPictures(pair.moving, pair.target, options);
        QCOMPARE(stopped.status, AutoAlignStatus::Cancelled);
        QCOMPARE(calls, 2);
        // Success gives an empty message, so the caller can show a message only when there is one.
        QCOMPARE(AutoAlignMessage(AutoAlignStatus::Aligned), QString());
    }
};

VITRELLE_TEST(TestAutoAlign);
#include "tst_AutoAlign.moc"
