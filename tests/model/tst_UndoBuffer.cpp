/*
 * Tests how CUndoBuffer keeps its snapshot history: pushing after an undo, when the saved mark is
 * kept or dropped, and where undo and redo stop. History builds a buffer from a Reset list and
 * then pushes one snapshot per further state, each with one more fill layer. As the last test
 * shows, state 0 already reports a Count() of 1.
 */
#include "common/LayerFixtures.h"
#include "common/TestRegistry.h"

#include "model/UndoBuffer.h"

#include <QTest>

class TestUndoBuffer : public QObject {
    Q_OBJECT

    // A buffer whose snapshots hold 0, 1, 2, ... fill layers.
    static CUndoBuffer History(int states) {
        CUndoBuffer undo(nullptr);
        undo.Reset(std::make_shared<CKLayerList>(nullptr));
        for (int i = 1; i < states; ++i)
            undo.PushState()->layers.push_back(fixtures::Fill(0, 0, i, i));
        return undo;
    }

private Q_SLOTS:
    void pushCutsOffRedoAndForgetsALostSave() {
        CUndoBuffer undo = History(3); // [A, B, C]
        undo.MarkSaved();              // C saved
        QVERIFY(undo.Undo());          // at B
        const LayerListPtr b = undo.Current();
        const LayerListPtr pushed = undo.PushState();
        // Pushing at index 1 drops C, and the save at index 2 goes with it. savedIndex falls to
        // -1, so every state stays modified, as the later undos check.
        QCOMPARE(int(undo.states.size()), 3); // [A, B, B']
        QCOMPARE(undo.currentIndex, 2);
        QCOMPARE(undo.savedIndex, -1);
        QVERIFY(pushed != b);
        QCOMPARE(pushed->Count(), b->Count());
        // The pushed snapshot's layers must be distinct objects from B's, so later edits to one
        // cannot reach the other.
        QVERIFY(pushed->layers[1] != b->layers[1]);
        QVERIFY(undo.IsModified());
        undo.Undo();
        QVERIFY(undo.IsModified());
        undo.Undo();
        QVERIFY(undo.IsModified());
    }

    void pushAboveTheSaveKeepsIt() {
        CUndoBuffer undo = History(2);
        undo.Undo();
        undo.MarkSaved(); // saved at 0
        undo.Redo();
        undo.PushState(); // cuts nothing below the save
        QCOMPARE(undo.savedIndex, 0);
        undo.Undo();
        undo.Undo();
        QVERIFY(!undo.IsModified());
    }

    void undoAndRedoStopAtTheEnds() {
        CUndoBuffer undo = History(2);
        QVERIFY(!undo.CanRedo());
        QVERIFY(!undo.Redo());
        QCOMPARE(undo.currentIndex, 1);
        QVERIFY(undo.Undo());
        QVERIFY(!undo.CanUndo());
        QVERIFY(!undo.Undo());
        QCOMPARE(undo.currentIndex, 0);
        QCOMPARE(undo.Current()->Count(), 1);
    }
};

VITRELLE_TEST(TestUndoBuffer);
#include "tst_UndoBuffer.moc"
