/*
 * Tests the layer visibility commands against a document that Stack builds afresh for each test,
 * with the canvas at index 0 and the fills A, B and C at indices 1 to 3. Each command returns
 * whether it changed anything. A change adds exactly one undo step and marks the document
 * modified, while a refusal adds none. Stack notes the undo state count once setup is marked
 * saved, so NewSteps counts only the steps that the command under test added. The last test writes
 * the document to a project file and opens it in a second document, to check that the hidden flags
 * are read back.
 */
#include "common/FakePrompt.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"
#include "document/OvrelaDoc.h"
#include "exchange/VisibilityCommands.h"
#include "model/KLayerF.h"

#include <QTest>

using namespace fixtures;

namespace {

// A saved document of the canvas and the fills A, B and C, B hidden.
struct Stack {
    ScopedTmpDir tmp;
    FakePrompt prompt;
    // doc is built from prompt, so prompt is declared above it: members are constructed in
    // declaration order.
    COvrelaDoc doc{prompt, 64 << 20};

    Stack() {
        doc.OnNewDocument();
        // The layers are appended after the canvas, so A, B and C land at indices 1, 2 and 3, the
        // indices every test passes.
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
            for (const char* name : {"A", "B", "C"}) {
                auto layer = std::make_shared<CKLayerF>(doc.cacheMan);
                layer->name = QString::fromLatin1(name);
                // Only B starts hidden, so Shown() is "A-C" right after setup, the baseline that
                // undo must return to.
                layer->hidden = name[0] == 'B';
                list.layers.push_back(layer);
            }
        });
        // Marking this state saved makes IsModified false at the start, so each test can compare
        // IsModified with whether its command changed anything, and undoing back here reads as
        // unmodified again.
        doc.undo->MarkSaved();
        doc.RefreshModified();
        steps = int(doc.undo->states.size());
    }

    // Which of A, B and C are shown, as "A-C".
    QString Shown() const {
        QString shown;
        const CKLayerList& list = *doc.Current();
        for (int i = 1; i < list.Count(); ++i)
            shown += list.layers[i]->hidden ? QChar(u'-') : list.layers[i]->GetDisplayName()[0];
        return shown;
    }
    // The state count is taken right after setup, when the current state is taken to be the last
    // one. One edit then moves currentIndex one past that point and gives 1.
    int NewSteps() const { return int(doc.undo->currentIndex) + 1 - steps; }

    int steps = 0;
};

} // namespace

class TestVisibilityCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hideAndShow_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("shown");
        // Hiding A gives "--C" rather than "-BC", because B stays hidden from setup.
        QTest::newRow("hide A") << 1 << true << true << "--C";
        QTest::newRow("show B") << 2 << false << true << "ABC";
        QTest::newRow("show A, already shown") << 1 << false << false << "A-C";
        QTest::newRow("hide B, already hidden") << 2 << true << false << "A-C";
        // The canvas, index 4 (one past C) and -1 are all refused: nothing changes and no step is
        // added.
        QTest::newRow("the canvas") << 0 << true << false << "A-C";
        QTest::newRow("past the layers") << 4 << true << false << "A-C";
        QTest::newRow("negative index") << -1 << true << false << "A-C";
    }
    void hideAndShow() {
        QFETCH(int, index);
        QFETCH(bool, hidden);
        QFETCH(bool, changed);
        QFETCH(QString, shown);
        Stack stack;
        QCOMPARE(SetLayerHidden(stack.doc, nullptr, index, hidden), changed);
        QCOMPARE(stack.Shown(), shown);
        QCOMPARE(stack.NewSteps(), changed ? 1 : 0);
        QCOMPARE(stack.doc.IsModified(), changed);
        // The canvas is never hidden, even in the row that asks to hide index 0.
        QVERIFY(!stack.doc.Current()->layers[0]->hidden);
        if (!changed)
            return;
        // Undo must return to the saved state, both the visibility and the unmodified flag, and
        // redo must reapply the same change.
        stack.doc.Undo();
        QCOMPARE(stack.Shown(), QStringLiteral("A-C"));
        QVERIFY(!stack.doc.IsModified());
        stack.doc.Redo();
        QCOMPARE(stack.Shown(), shown);
    }

    void toggleFlips() {
        Stack stack;
        // Toggling index 2 shows B and toggling index 3 hides C, giving "AB-" in two undo steps;
        // the canvas cannot be toggled.
        QVERIFY(ToggleLayerHidden(stack.doc, nullptr, 2));
        QVERIFY(ToggleLayerHidden(stack.doc, nullptr, 3));
        QCOMPARE(stack.Shown(), QStringLiteral("AB-"));
        QCOMPARE(stack.NewSteps(), 2);
        QVERIFY(!ToggleLayerHidden(stack.doc, nullptr, 0));
    }

    // Solo shows one layer alone; a second solo of it brings back exactly
    // what was shown before, B still hidden.
    void soloAndBack() {
        Stack stack;
        QVERIFY(SoloLayer(stack.doc, nullptr, 3));
        QCOMPARE(stack.Shown(), QStringLiteral("--C"));
        QVERIFY(IsSoloLayer(*stack.doc.Current(), 3));
        QVERIFY(!IsSoloLayer(*stack.doc.Current(), 1));
        QVERIFY(SoloLayer(stack.doc, nullptr, 3));
        QCOMPARE(stack.Shown(), QStringLiteral("A-C"));
        QVERIFY(!IsSoloLayer(*stack.doc.Current(), 3));
        // Starting and ending the solo each add one step, so two undos pass first through the solo
        // state "--C" and then back to "A-C".
        QCOMPARE(stack.NewSteps(), 2);

        stack.doc.Undo();
        QCOMPARE(stack.Shown(), QStringLiteral("--C"));
        stack.doc.Undo();
        QCOMPARE(stack.Shown(), QStringLiteral("A-C"));
    }

    // Soloing another layer meanwhile moves the solo; its end still brings
    // back what was shown before the first.
    void soloMovesAndEndsAsBefore() {
        Stack stack;
        QVERIFY(SoloLayer(stack.doc, nullptr, 1));
        // Soloing B shows it alone although it was hidden before the first solo; ending that solo
        // still restores the setup's "A-C", not "A" alone.
        QVERIFY(SoloLayer(stack.doc, nullptr, 2));
        QCOMPARE(stack.Shown(), QStringLiteral("-B-"));
        QVERIFY(SoloLayer(stack.doc, nullptr, 2));
        QCOMPARE(stack.Shown(), QStringLiteral("A-C"));
    }

    // Hiding or showing by hand ends the solo: the next solo starts afresh.
    void handChangeEndsTheSolo() {
        Stack stack;
        QVERIFY(SoloLayer(stack.doc, nullptr, 1));
        // Showing C by hand during A's solo clears soloActive, so C's hiding in the next step is
        // an ordinary edit with nothing remembered to restore.
        QVERIFY(SetLayerHidden(stack.doc, nullptr, 3, false));
        QCOMPARE(stack.Shown(), QStringLiteral("A-C"));
        QVERIFY(!stack.doc.Current()->soloActive);
        QVERIFY(SetLayerHidden(stack.doc, nullptr, 3, true));
        // A shown alone again, but no solo to end: nothing to do.
        QVERIFY(!SoloLayer(stack.doc, nullptr, 1));
        QCOMPARE(stack.Shown(), QStringLiteral("A--"));
    }

    void soloOfTheCanvasDoesNothing() {
        Stack stack;
        // Soloing the canvas is refused and records no undo step.
        QVERIFY(!SoloLayer(stack.doc, nullptr, 0));
        QCOMPARE(stack.NewSteps(), 0);
    }

    void hiddenIsSavedAndOpened() {
        Stack stack;
        // The project extension is appended after "p.png", so the file name still ends in that
        // extension.
        const QString path = stack.tmp.filePath(QStringLiteral("p.png") + projectExtension);
        QVERIFY(stack.doc.WriteProjectFile(path));
        FakePrompt prompt;
        // A separate document with its own prompt opens the file, so the flags checked below come
        // from the file and not from the first document's memory.
        COvrelaDoc other(prompt, 64 << 20);
        QVERIFY(other.OnOpenDocument(path));
        // Index 2 is B, the only hidden layer; A and C at 1 and 3 must come back shown.
        QVERIFY(other.Current()->layers[2]->hidden);
        QVERIFY(!other.Current()->layers[1]->hidden && !other.Current()->layers[3]->hidden);
    }
};

VITRELLE_TEST(TestVisibilityCommands);
#include "tst_VisibilityCommands.moc"
