/*
 * Tests for the document class: how a new project starts, the order in which linked views hear of
 * edits, undo and redo, and how views detach when they or the document go away. They also cover
 * the rule that sets the modified flag from edits, undos, redos and saves. Other cases check what
 * opening, saving and the save-before-closing question do for good, damaged and unreachable files.
 * Each test builds its own document with a fake prompt that records messages and returns queued
 * answers. Files go into one temporary folder shared by all tests of the class.
 */
#include "DocFixtures.h"
#include "common/LayerFixtures.h"
#include "common/TestRegistry.h"

#include "document/OvrelaDoc.h"
#include "imaging/CacheMan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using fixtures::FakePrompt;
using fixtures::Fill;
using fixtures::LinkedView;
using fixtures::RecordingView;

namespace {

// Cache budget given to every document in this file, built with the cache manager's megabyte
// helper.
const qint64 budget = CCacheMan::BudgetFromMegabytes(16);

// Adds one 10 by 10 fill at the origin, so each edit that calls it adds exactly one layer: a new
// document's count of 1 becomes 2.
void AddFill(CKLayerList& list) {
    list.InsertLayers({Fill(0, 0, 10, 10)}, -1, false);
}

// A view that closes another one the first time it is told of a change.
class ClosingView : public CDocView {
public:
    // Keeps a reference to the test's own owning pointer rather than to the view, so resetting it
    // destroys the other view; the link member attaches this view to the document as it is built.
    ClosingView(COvrelaDoc& doc, std::unique_ptr<LinkedView>& other)
        : other(other), link(doc, *this) {}
    // Both kinds of notice destroy the other view, so a view closed partway through telling the
    // views can be tested for plain updates and for edit messages alike.
    void OnUpdate(CDocView*, int) override { other.reset(); }
    void OnAppMessage(AppMessage) override { other.reset(); }

private:
    std::unique_ptr<LinkedView>& other;
    CDocViewLink link;
};

// An open that fails or a short write aborts the whole run with qFatal instead of failing one
// check, because later checks would otherwise read the wrong bytes.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

// The temporary folder lives as long as the test object, so files written by one test or data row
// are still there for later ones, and openPaths relies on this.
class TestOvrelaDoc : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString PathOf(const QString& name) const { return folder.filePath(name); }

    // The bytes of a project with two fill layers, written by a document.
    QByteArray SavedProjectBytes() {
        // Uses its own prompt and document, so the bytes do not depend on the calling test's
        // state; the new document's layer plus two fills makes three layers when the file is
        // opened again.
        FakePrompt prompt;
        COvrelaDoc doc(prompt, budget);
        doc.OnNewDocument();
        doc.DoEdit(nullptr, HINT_ALL, AddFill);
        doc.DoEdit(nullptr, HINT_ALL, AddFill);
        const QString path = PathOf(QStringLiteral("source.ovrelaproj"));
        if (!doc.WriteProjectFile(path))
            qFatal("cannot save");
        // Read back only after the save has succeeded; the bytes are reused to build truncated and
        // damaged variants.
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private Q_SLOTS:
    // A new document holds one layer, no path, the default title and an empty undo stack, and it
    // already has its image cache and effect cache.
    void newDocumentIsEmptyAndUnmodified() {
        FakePrompt prompt;
        COvrelaDoc doc(prompt, budget);
        QVERIFY(doc.OnNewDocument());
        QCOMPARE(doc.Current()->Count(), 1);
        QVERIFY(!doc.IsModified());
        QCOMPARE(doc.GetTitle(), QStringLiteral("無題"));
        QVERIFY(doc.GetPathName().isEmpty());
        QVERIFY(!doc.undo->CanUndo());
        QVERIFY(doc.cacheMan && doc.effectCache);
    }

    void editProtocolOrder() {
        FakePrompt prompt;
        COvrelaDoc doc(prompt, budget);
        doc.OnNewDocument();
        // Each linked view appends its name and every notice it gets to this shared log, which
        // shows the order across views.
        QStringList log;
        RecordingView canvas(QStringLiteral("canvas"), log);
        RecordingView pane(QStringLiteral("pane"), log);
        const CDocViewLink canvasLink(doc, canvas);
        const CDocViewLink paneLink(doc, pane);
        const LayerListPtr before = doc.Current();

        LayerListPtr changed;
        // With a sender and a partial hint, the operation runs on a fresh snapshot that is already
        // Current() when it is called, while the snapshot kept in before still has its single
        // layer.
        doc.DoEdit(&canvas, HINT_PROPERTIES, [&](CKLayerList& list) {
            log << QStringLiteral("operation");
            changed = doc.Current();
            QCOMPARE(&list, changed.get());
            AddFill(list);
        });
        // Every linked view saves its focus first, in link order. Only the sender gets the begin
        // and end of the edit around the operation, and each other view then gets an update
        // carrying the hint.
        const QStringList expected = {
            QStringLiteral("canvas:savefocus"), QStringLiteral("pane:savefocus"),
            QStringLiteral("canvas:editbegin"), QStringLiteral("operation"),
            QStringLiteral("canvas:editend"),   QStringLiteral("pane:update 4"),
        };
        QCOMPARE(log, expected);
        QVERIFY(changed != before);
        QCOMPARE(before->Count(), 1); // the older snapshot is untouched
        QCOMPARE(doc.Current()->Count(), 2);
        QVERIFY(doc.IsModified());

        log.clear();
        // Without a sender there are no edit messages: after the focus is saved, every view, the
        // canvas included, gets an update.
        doc.DoEdit(nullptr, HINT_ALL, AddFill);
        QCOMPARE(log,
                 (QStringList{QStringLiteral("canvas:savefocus"), QStringLiteral("pane:savefocus"),
                              QStringLiteral("canvas:update 0"), QStringLiteral("pane:update 0")}));
    }

    // Notices reach a view only while its link exists: the log holds the one update sent inside
    // the block and nothing from the update or edit sent after the link is destroyed.
    void viewsAreToldWhileLinked() {
        FakePrompt prompt;
        COvrelaDoc doc(prompt, budget);
        doc.OnNewDocument();
        QStringList log;
        RecordingView view(QStringLiteral("v"), log);
        {
            const CDocViewLink link(doc, view);
            QVERIFY(link.Document() == &doc);
            doc.UpdateAllViews(nullptr, HINT_SELECTION);
        }
        doc.UpdateAllViews(nullptr, HINT_ALL);
        doc.DoEdit(nullptr, HINT_ALL, AddFill);
        QCOMPARE(log, QStringList{QStringLiteral("v:update 2")});
    }

    // A view closed while the document tells its views is not told any more.
    void viewClosedByAnotherIsSkipped_data() {
        QTest::addColumn<bool>("edit"); // else a plain update
        QTest::newRow("update") << false;
        QTest::newRow("edit messages") << true;
    }
    // The first view destroys the second on its first notice, so the second must log nothing, not
    // even the focus message that opens an edit.
    void viewClosedByAnotherIsSkipped() {
        QFETCH(bool, edit);
        FakePrompt prompt;
        COvrelaDoc doc(prompt, budget);
        doc.OnNewDocument();
        QStringList log;
        std::unique_ptr<LinkedView> second;
        const ClosingView first(doc, second); // attached first, so told first
        second = std::make_unique<LinkedView>(doc, QStringLiteral("second"), log);
        if (edit)
            doc.DoEdit(nullptr, HINT_ALL, AddFill);
        else
            doc.UpdateAllViews(nullptr, HINT_ALL);
        // Proves the closing happened, so an empty log means the second view was skipped rather
        // than never reached.
        QVERIFY(!second);
        QVERIFY(log.isEmpty());
    }

    // Links that outlive their document are left detached, not pointing at it.
    void documentGoneBeforeItsViews() {
        // The document is destroyed while a plain link and a linked view still refer to it. The
        // link then reports no document, and destroying the linked view afterwards must neither
        // reach the freed document nor log anything.
        QStringList log;
        std::unique_ptr<LinkedView> view;
        {
            FakePrompt prompt;
            auto doc = std::make_unique<COvrelaDoc>(prompt, budget);
            doc->OnNewDocument();
            RecordingView plain(QStringLiteral("plain"), log);
            const CDocViewLink link(*doc, plain);
            view = std::make_unique<LinkedView>(*doc, QStringLiteral("linked"), log);
            // Destroyed here, before link and plain go at the end of the block.
            doc.reset();
            QVERIFY(!link.Document());
        }
        view.reset();
        QVERIFY(log.isEmpty());
    }

    // Undo and redo at the ends still tell the views and give the focus back.
    void undoAndRedoProtocol() {
        // Undo with nothing to undo, and redo with nothing to redo, still send save focus, a full
        // update and restore focus, but leave the index where it was: 0 before any edit, 1 after
        // one.
        FakePrompt prompt;
        COvrelaDoc doc(prompt, budget);
        doc.OnNewDocument();
        QStringList log;
        RecordingView view(QStringLiteral("v"), log);
        const CDocViewLink link(doc, view);
        const QStringList step = {QStringLiteral("v:savefocus"), QStringLiteral("v:update 0"),
                                  QStringLiteral("v:restorefocus")};
        doc.Undo();
        QCOMPARE(log, step);
        QCOMPARE(doc.undo->currentIndex, 0);

        doc.DoEdit(nullptr, HINT_ALL, AddFill);
        log.clear();
        doc.Redo();
        QCOMPARE(log, step);
        QCOMPARE(doc.undo->currentIndex, 1);
        // Between the ends, undo and redo move between the one-layer and the two-layer snapshots.
        doc.Undo();
        QCOMPARE(doc.Current()->Count(), 1);
        doc.Redo();
        QCOMPARE(doc.Current()->Count(), 2);
    }

    // e: edit, u: undo, r: redo, s: save. The flags after the whole sequence.
    void modifiedRule_data() {
        // Rows are traced from index 0. For example "eeus" edits twice, undoes to the first edit
        // and saves there, so the document is unmodified while both undo and redo remain; "eeusr"
        // then redoes past the saved snapshot and is modified again.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("canUndo");
        QTest::addColumn<bool>("canRedo");
        QTest::newRow("nothing") << "" << false << false << false;
        QTest::newRow("edit") << "e" << true << true << false;
        QTest::newRow("edit, undo") << "eu" << false << false << true;
        QTest::newRow("edit, undo, redo") << "eur" << true << true << false;
        QTest::newRow("save, edit, undo") << "eseu" << false << true << true;
        QTest::newRow("saved snapshot cut off") << "eseue" << true << true << false;
        QTest::newRow("cut off, undo all the way") << "eseueuu" << true << false << true;
        QTest::newRow("cut off, back to the end") << "eseueuurr" << true << true << false;
        QTest::newRow("save after undo") << "eeus" << false << true << true;
        QTest::newRow("save after undo, redo") << "eeusr" << true << true << false;
    }
    void modifiedRule() {
        QFETCH(QString, steps);
        FakePrompt prompt;
        COvrelaDoc doc(prompt, budget);
        doc.OnNewDocument();
        // Letters outside e, u, r and s are ignored; the empty row leaves the new document
        // untouched.
        for (QChar step : steps) {
            switch (step.toLatin1()) {
            case 'e':
                doc.DoEdit(nullptr, HINT_ALL, AddFill);
                break;
            case 'u':
                doc.Undo();
                break;
            case 'r':
                doc.Redo();
                break;
            case 's':
                QVERIFY(doc.WriteProjectFile(PathOf(QStringLiteral("rule.ovrelaproj"))));
                break;
            }
        }
        QTEST(doc.IsModified(), "modified");
        QTEST(doc.undo->CanUndo(), "canUndo");
        QTEST(doc.undo->CanRedo(), "canRedo");
    }

    // BeginEdit hands out a snapshot that the caller changes directly, and however many changes
    // come before EndEdit, they make one undo step.
    void continuousEditIsOneUndoStep() {
        FakePrompt prompt;
        COvrelaDoc doc(prompt, budget);
        doc.OnNewDocument();
        doc.DoEdit(nullptr, HINT_ALL, AddFill);
        QStringList log;
        RecordingView view(QStringLiteral("v"), log);
        const CDocViewLink link(doc, view);

        // liveEdit takes the value passed here while the edit is open and goes back to 0 after
        // EndEdit.
        const LayerListPtr state = doc.BeginEdit(&view, 1);
        QVERIFY(doc.editOpen);
        QCOMPARE(doc.liveEdit, 1);
        for (int i = 0; i < 100; ++i)
            state->layers[1]->x = i;
        doc.EndEdit(&view, HINT_PROPERTIES);
        QVERIFY(!doc.editOpen);
        QCOMPARE(doc.liveEdit, 0);
        // The view is both the sender and the only linked view, so it gets the begin and end
        // messages but no update.
        QCOMPARE(log, (QStringList{QStringLiteral("v:savefocus"), QStringLiteral("v:editbegin"),
                                   QStringLiteral("v:editend")}));
        QCOMPARE(doc.Current()->layers[1]->x, 99);
        // Undo skips all 100 intermediate values back to 0 and lands on the step made by the
        // earlier AddFill, index 1.
        doc.Undo();
        QCOMPARE(doc.Current()->layers[1]->x, 0);
        QCOMPARE(doc.undo->currentIndex, 1);
    }

    // A layer added while its geometry is pending has that state cleared by the time the edit is
    // committed.
    void editsClearPendingGeometry() {
        FakePrompt prompt;
        COvrelaDoc doc(prompt, budget);
        doc.OnNewDocument();
        doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) {
            auto image = fixtures::Image(10, 10);
            image->BeginPendingGeometry();
            list.layers.push_back(image);
        });
        QVERIFY(!doc.Current()->layers[1]->HasPendingGeometry());
    }

    // Changing the selection directly on the current snapshot and telling the views adds no undo
    // step and leaves the document unmodified.
    void selectingIsNoUndoStep() {
        FakePrompt prompt;
        COvrelaDoc doc(prompt, budget);
        doc.OnNewDocument();
        doc.Current()->SelectAll();
        doc.UpdateAllViews(nullptr, HINT_SELECTION);
        QVERIFY(!doc.undo->CanUndo());
        QVERIFY(!doc.IsModified());
    }

    // Rows share the class's folder and run in order, so the last row's path goes through
    // a.ovrelaproj, the file the first row wrote.
    void openPaths_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // "-" for no file, "dir" for a folder
        QTest::addColumn<QString>("message");    // %1 stands for the full path
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("layers");

        // Three layers: the saving document's first layer plus two fills.
        const QByteArray saved = SavedProjectBytes();
        QTest::newRow("saved project") << "a.ovrelaproj" << saved << "" << true << 3;
        QTest::newRow("extension in capitals") << "b.OVRELAPROJ" << saved << "" << true << 3;
        // A zero-byte file opens, with no message, as a new one-layer project.
        QTest::newRow("empty file") << "c.ovrelaproj" << QByteArray() << "" << true << 1;
        QTest::newRow("wrong extension")
            << "d.png" << saved << "拡張子.ovrelaproj以外のファイルはプロジェクトとして開けません。"
            << false << 1;
        QTest::newRow("truncated") << "e.ovrelaproj" << saved.left(saved.size() - 3)
                                   << "予期しないファイル形式です。" << false << 1;
        // Changing only the first byte is reported with a different message than cutting off the
        // last three bytes.
        QByteArray damaged = saved;
        damaged[0] = 'X';
        QTest::newRow("not a project")
            << "f.ovrelaproj" << damaged << "ドキュメントを開くことに失敗しました。" << false << 1;
        QTest::newRow("missing") << "g.ovrelaproj" << QByteArray("-")
                                 << "%1 が見つかりませんでした。" << false << 1;
        QTest::newRow("a folder") << "h.ovrelaproj" << QByteArray("dir")
                                  << "%1 へのアクセスは拒否されました。" << false << 1;
        QTest::newRow("inside a file") << "a.ovrelaproj/i.ovrelaproj" << QByteArray("-")
                                       << "%1 に正しくないパスが含まれています。" << false << 1;
    }
    void openPaths() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(bool, opened);
        const QString path = PathOf(name);
        // content picks the setup: make a folder, make no file at all, or write these bytes.
        if (content == "dir")
            QDir().mkpath(path);
        else if (content != "-")
            WriteFile(path, content);

        FakePrompt prompt;
        COvrelaDoc doc(prompt, budget);
        doc.OnNewDocument();
        doc.DoEdit(nullptr, HINT_ALL, AddFill); // whatever was open is gone afterwards
        QStringList log;
        RecordingView view(QStringLiteral("v"), log);
        const CDocViewLink link(doc, view);

        // After a failure the document is a new one-layer untitled project with no path, not the
        // edited one. Either way it is unmodified, has no undo step, and every view gets a full
        // update.
        QCOMPARE(doc.OnOpenDocument(path), opened);
        // Messages that name the path get the full path filled in before the comparison.
        if (message.contains(QStringLiteral("%1")))
            message = message.arg(path);
        QCOMPARE(prompt.messages, message.isEmpty() ? QStringList() : QStringList{message});
        QTEST(doc.Current()->Count(), "layers");
        QVERIFY(!doc.IsModified());
        QVERIFY(!doc.undo->CanUndo());
        QCOMPARE(doc.GetTitle(), opened ? QFileInfo(path).fileName() : QStringLiteral("無題"));
        QCOMPARE(doc.GetPathName(), opened ? path : QString());
        QVERIFY(log.contains(QStringLiteral("v:update 0")));
    }

    void saveModifiedAnswers_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::newRow("cancel keeps the project") << int(CUserPrompt::AnswerCancel) << false;
        QTest::newRow("no discards") << int(CUserPrompt::AnswerNo) << true;
        // Yes saves; the name dialog is cancelled here, so the save fails.
        QTest::newRow("yes, save cancelled") << int(CUserPrompt::AnswerYes) << false;
    }
    // An unmodified document returns true without asking; after an edit, one queued answer decides
    // the result. No answer changes the document, and only Yes goes on to the name dialog, which
    // the fake prompt cancels.
    void saveModifiedAnswers() {
        QFETCH(int, answer);
        FakePrompt prompt;
        COvrelaDoc doc(prompt, budget);
        doc.OnNewDocument();
        QVERIFY(doc.SaveModified()); // nothing to ask
        QVERIFY(prompt.messages.isEmpty());

        doc.DoEdit(nullptr, HINT_ALL, AddFill);
        prompt.answers.push_back(CUserPrompt::Answer(answer));
        QTEST(doc.SaveModified(), "result");
        QCOMPARE(prompt.messages.value(0), QStringLiteral("変更を保存しますか？"));
        QVERIFY(doc.IsModified());
        QCOMPARE(doc.Current()->Count(), 2);
        QCOMPARE(int(prompt.dialogs.size()), answer == CUserPrompt::AnswerYes ? 1 : 0);
    }

    // A failed write shows one message and keeps both the earlier path and the saved mark, so
    // undoing the edit reaches the snapshot in kept.ovrelaproj and the document is unmodified
    // again.
    void failedProjectWriteKeepsPathAndModifiedState() {
        FakePrompt prompt;
        COvrelaDoc doc(prompt, budget);
        doc.OnNewDocument();
        const QString good = PathOf(QStringLiteral("kept.ovrelaproj"));
        QVERIFY(doc.WriteProjectFile(good));
        doc.DoEdit(nullptr, HINT_ALL, AddFill);

        QVERIFY(!doc.WriteProjectFile(PathOf(QStringLiteral("no/such/folder/x.ovrelaproj"))));
        QCOMPARE(prompt.messages,
                 QStringList{QStringLiteral("プロジェクトをファイルに保存できません。")});
        QVERIFY(doc.IsModified());
        QCOMPARE(doc.GetPathName(), good);
        doc.Undo(); // the snapshot on disk is still the saved one
        QVERIFY(!doc.IsModified());
    }

    // Opening replaces the cache manager and restores the saved layers and selection, with the
    // last fill selected at index 2.
    void openedProjectRestoresTheStack() {
        const QByteArray saved = SavedProjectBytes();
        const QString path = PathOf(QStringLiteral("restore.ovrelaproj"));
        WriteFile(path, saved);
        FakePrompt prompt;
        COvrelaDoc doc(prompt, budget);
        doc.OnNewDocument();
        const CacheManPtr before = doc.cacheMan;
        QVERIFY(doc.OnOpenDocument(path));
        QVERIFY(doc.cacheMan != before); // a new store for the new project
        QCOMPARE(doc.Current()->Count(), 3);
        QCOMPARE(doc.Current()->selection, (std::vector<uint32_t>{2}));
        QVERIFY(doc.Current()->layers[1]->Equals(*Fill(0, 0, 10, 10)));
    }
};

VITRELLE_TEST(TestOvrelaDoc);
#include "tst_OvrelaDoc.moc"
