#include "common/FakePrompt.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"

#include "app/RecoveryKeeper.h"
#include "document/OvrelaDoc.h"
#include "imaging/CacheMan.h"
#include "model/KLayerF.h"

#include <QFileInfo>
#include <QTest>

using namespace fixtures;

namespace {

void AddFill(COvrelaDoc& doc, int x) {
    auto fill = std::make_shared<CKLayerF>(doc.cacheMan);
    fill->x = x;
    fill->width = fill->height = 4;
    doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) { list.InsertLayers({fill}, -1, false); });
}

// The front layer's x in the copy, read as the next instance would.
std::optional<int> FrontXInCopy(const CRecoveryFile& file) {
    if (!QFileInfo::exists(file.ProjectFile()))
        return std::nullopt;
    FakePrompt prompt;
    COvrelaDoc copy(prompt, CCacheMan::BudgetFromMegabytes(16));
    if (!copy.OnOpenDocument(file.ProjectFile()))
        return std::nullopt;
    return copy.Current()->layers.back()->x;
}

} // namespace

// The recovery copy follows the unsaved changes: written on another thread
// while there are some, only when the project changed, never in the middle of
// a drag, and removed once nothing is unsaved.
class TestRecoveryKeeper : public QObject {
    Q_OBJECT

    ScopedTmpDir temp;

private Q_SLOTS:
    void followsTheUnsavedChanges() {
        FakePrompt prompt;
        COvrelaDoc doc(prompt, CCacheMan::BudgetFromMegabytes(16));
        doc.OnNewDocument();
        CRecoveryKeeper keeper(doc, temp.filePath(QStringLiteral("recovery")),
                               std::chrono::hours(1));
        const CRecoveryFile& file = keeper.File();

        keeper.Check(); // nothing unsaved
        QVERIFY(!keeper.Writing());
        QVERIFY(!FrontXInCopy(file));

        AddFill(doc, 5);
        keeper.Check();
        QVERIFY(keeper.Writing()); // on another thread, the interface goes on
        QTRY_VERIFY(!keeper.Writing());
        QCOMPARE(FrontXInCopy(file), std::optional(5));

        // Unchanged since: nothing is written again.
        const QDateTime written = QFileInfo(file.ProjectFile()).lastModified();
        keeper.Check();
        QVERIFY(!keeper.Writing());

        // A drag holds the state: the copy waits for its end.
        AddFill(doc, 9);
        doc.OpenGesture();
        keeper.Check();
        QVERIFY(!keeper.Writing());
        doc.CloseGesture();
        keeper.Check();
        QTRY_VERIFY(!keeper.Writing());
        QCOMPARE(FrontXInCopy(file), std::optional(9));
        QVERIFY(QFileInfo(file.ProjectFile()).lastModified() >= written);

        // Back at the saved state there is nothing to keep.
        doc.Undo();
        doc.Undo();
        QVERIFY(!doc.IsModified());
        keeper.FollowModified();
        QVERIFY(!FrontXInCopy(file));
    }

    // A session that ends writes the copy at once, waiting for it.
    void writesNowForAnEndingSession() {
        FakePrompt prompt;
        COvrelaDoc doc(prompt, CCacheMan::BudgetFromMegabytes(16));
        doc.OnNewDocument();
        CRecoveryKeeper keeper(doc, temp.filePath(QStringLiteral("ending")), std::chrono::hours(1));
        AddFill(doc, 3);
        keeper.Check(); // a write under way is waited for, then the newest state written
        AddFill(doc, 11);
        QVERIFY(keeper.WriteNow());
        QVERIFY(!keeper.Writing());
        QCOMPARE(FrontXInCopy(keeper.File()), std::optional(11));
    }
};

VITRELLE_TEST(TestRecoveryKeeper);
#include "tst_RecoveryKeeper.moc"
