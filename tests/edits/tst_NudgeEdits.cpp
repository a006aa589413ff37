/*
 * Tests CNudgeRun, which moves each selected non-canvas layer by a whole-pixel delta. A nudge that
 * comes within a second of the previous one is folded into the same undo step. TwoFills holds a
 * saved document with two selected fills and one CNudgeRun that all its nudges go through. The
 * tests check positions, the undo index (1 after setup), the modified flag, and that anything
 * happening between nudges, such as another edit, an undo or a save, starts a new step. A run must
 * also never change the state that was current before it began.
 */
#include "common/FakePrompt.h"
#include "common/TestRegistry.h"
#include "document/OvrelaDoc.h"
#include "edits/NudgeEdits.h"
#include "model/KLayerF.h"

#include <QTest>

Q_DECLARE_METATYPE(EditOutcome)

using namespace fixtures;

namespace {

// A saved document of the canvas and two fills, at 10, 20 and at -5, 0, both
// selected.
struct TwoFills {
    FakePrompt prompt;
    COvrelaDoc doc{prompt, 64 << 20};
    // The same run object handles every nudge in a test, so a later nudge can join the step an
    // earlier one opened.
    CNudgeRun run;

    TwoFills() {
        doc.OnNewDocument();
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
            // Index 0 is the canvas, so the fills sit at 1 and 2, and the selection {1, 2} picks
            // both.
            list.layers.push_back(Fill({10, 20}));
            list.layers.push_back(Fill({-5, 0}));
            list.selection = {1, 2};
        });
        doc.undo->MarkSaved();
        doc.RefreshModified();
    }
    LayerPtr Fill(QPoint at) const {
        auto fill = std::make_shared<CKLayerF>(doc.cacheMan);
        fill->x = at.x();
        fill->y = at.y();
        fill->width = 30;
        fill->height = 40;
        return fill;
    }
    QPoint At(int index) const {
        const CKLayer& layer = *doc.Current()->layers[index];
        return {layer.x, layer.y};
    }
    int Steps() const { return doc.undo->currentIndex; }
    // atMs is the time of the nudge in milliseconds, measured against the time of the previous
    // nudge in the run.
    EditOutcome Nudge(QPoint delta, int64_t atMs) { return run.Nudge(doc, nullptr, delta, atMs); }
};

} // namespace

// Alt+arrow nudges: whole pixels, a run of them within a second one undo step.
class TestNudgeEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each nudge follows the one before it by the time given.
    void runsOfNudges_data() {
        QTest::addColumn<QList<QPoint>>("deltas");
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QPoint>("moved");
        QTest::addColumn<int>("steps");
        QTest::newRow("one pixel") << QList<QPoint>{{1, 0}} << QList<int>{0} << QPoint(1, 0) << 1;
        QTest::newRow("ten pixels up")
            << QList<QPoint>{{0, -10}} << QList<int>{0} << QPoint(0, -10) << 1;
        // The gaps are 900 ms each, so all three nudges make one step, moving by (1+1, 10) = (2,
        // 10).
        QTest::newRow("a run, each within a second")
            << QList<QPoint>{{1, 0}, {1, 0}, {0, 10}} << QList<int>{0, 900, 1800} << QPoint(2, 10)
            << 1;
        // A gap of exactly 1000 ms still joins the run, so the one-second limit includes its end.
        QTest::newRow("exactly a second still runs on")
            << QList<QPoint>{{-1, 0}, {-1, 0}} << QList<int>{0, 1000} << QPoint(-2, 0) << 1;
        // The gap from 0 to 1001 starts a new step. The 1500 nudge is 499 ms after that and joins
        // it, which gives 2 steps.
        QTest::newRow("a pause over a second starts a step")
            << QList<QPoint>{{1, 0}, {1, 0}, {1, 0}} << QList<int>{0, 1001, 1500} << QPoint(3, 0)
            << 2;
        // The second time is 1000 ms earlier than the first. A negative gap does not join the run.
        QTest::newRow("a clock that went back starts a step")
            << QList<QPoint>{{0, 1}, {0, 1}} << QList<int>{5000, 4000} << QPoint(0, 2) << 2;
    }
    void runsOfNudges() {
        QFETCH(QList<QPoint>, deltas);
        QFETCH(QList<int>, times);
        QFETCH(QPoint, moved);
        QFETCH(int, steps);
        TwoFills f;
        for (qsizetype i = 0; i < deltas.size(); ++i)
            QCOMPARE(f.Nudge(deltas[i], times[i]), EditOutcome::Changed);
        QCOMPARE(f.At(1), QPoint(10, 20) + moved);
        QCOMPARE(f.At(2), QPoint(-5, 0) + moved);
        // The 1 is the setup edit, so each step a run makes adds one to the index.
        QCOMPARE(f.Steps(), 1 + steps);
        QVERIFY(f.doc.IsModified());
        // Undo takes back the last step: the whole run, or the run after the pause.
        f.doc.Undo();
        if (steps == 1) {
            QCOMPARE(f.At(1), QPoint(10, 20));
            QVERIFY(!f.doc.IsModified());
        } else {
            // In the pause row, undo takes back the last two nudges and leaves (11, 20): neither
            // the start nor the end.
            QVERIFY(f.At(1) != QPoint(10, 20));
            QVERIFY(f.At(1) != QPoint(10, 20) + moved);
        }
    }

    // The state before the run is never touched by the run's later nudges.
    void undoAndRedoOfARun() {
        TwoFills f;
        // Both nudges are 100 ms apart and share one step. Undo returns to the start, and redo
        // brings back all 20 pixels together.
        f.Nudge({10, 0}, 0);
        f.Nudge({10, 0}, 100);
        f.doc.Undo();
        QCOMPARE(f.At(1), QPoint(10, 20));
        f.doc.Redo();
        QCOMPARE(f.At(1), QPoint(30, 20));
    }

    // Whatever came in between ends the run: the next nudge is a step of its own.
    void somethingInBetweenEndsTheRun_data() {
        QTest::addColumn<int>("between");
        QTest::newRow("another edit") << 0;
        QTest::newRow("undo") << 1;
        QTest::newRow("saved") << 2;
    }
    void somethingInBetweenEndsTheRun() {
        QFETCH(int, between);
        TwoFills f;
        f.Nudge({1, 0}, 0);
        f.Nudge({1, 0}, 10);
        // Case 0 is another edit that moves the first fill to y 0, case 1 is an undo, and case 2
        // marks the document saved.
        if (between == 0)
            f.doc.DoEdit(nullptr, HINT_PROPERTIES,
                         [](CKLayerList& list) { list.layers[1]->y = 0; });
        else if (between == 1)
            f.doc.Undo();
        else
            f.doc.undo->MarkSaved();
        const int before = f.Steps();
        const QPoint start = f.At(1);
        // This nudge is only 10 ms after the last one, yet the step count shows that it started a
        // step of its own.
        QCOMPARE(f.Nudge({0, 1}, 20), EditOutcome::Changed);
        QCOMPARE(f.Steps(), before + 1);
        QCOMPARE(f.At(1), start + QPoint(0, 1));
        // The state before this nudge kept what it had.
        f.doc.Undo();
        QCOMPARE(f.At(1), start);
    }

    void refusals_data() {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<bool>("gesture");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<EditOutcome>("outcome");
        QTest::newRow("nothing selected")
            << QList<int>{} << false << QPoint(1, 0) << EditOutcome::Refused;
        QTest::newRow("only the canvas")
            << QList<int>{0} << false << QPoint(1, 0) << EditOutcome::Refused;
        QTest::newRow("during a drag")
            << QList<int>{1} << true << QPoint(1, 0) << EditOutcome::Refused;
        // The delta is boxLimit across; added to the fill's x of 10, it goes past the coordinate
        // range.
        QTest::newRow("beyond the coordinate range")
            << QList<int>{1} << false << QPoint(boxLimit, 0) << EditOutcome::Refused;
        QTest::newRow("no movement")
            << QList<int>{1} << false << QPoint(0, 0) << EditOutcome::Unchanged;
    }
    void refusals() {
        QFETCH(QList<int>, selection);
        QFETCH(bool, gesture);
        QFETCH(QPoint, delta);
        QFETCH(EditOutcome, outcome);
        TwoFills f;
        // Copies the row's indices into the current state's selection, replacing {1, 2}.
        f.doc.Current()->selection.assign(selection.begin(), selection.end());
        if (gesture)
            f.doc.OpenGesture();
        QCOMPARE(f.Nudge(delta, 0), outcome);
        QCOMPARE(f.Steps(), 1);
        QCOMPARE(f.At(1), QPoint(10, 20));
        QVERIFY(!f.doc.IsModified());
    }

    // The canvas stays where it is when it is selected with layers.
    void theCanvasDoesNotMove() {
        TwoFills f;
        // The canvas and the second fill are selected, and the first fill is not.
        f.doc.Current()->selection = {0, 2};
        QCOMPARE(f.Nudge({3, 4}, 0), EditOutcome::Changed);
        QCOMPARE(f.At(0), QPoint(0, 0));
        QCOMPARE(f.At(1), QPoint(10, 20));
        // (-5, 0) + (3, 4) = (-2, 4). Only the selected fill moves.
        QCOMPARE(f.At(2), QPoint(-2, 4));
    }
};

VITRELLE_TEST(TestNudgeEdits);
#include "tst_NudgeEdits.moc"
