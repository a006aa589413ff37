#include "common/FakePrompt.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"

#include "document/OvrelaDoc.h"
#include "document/Recovery.h"
#include "imaging/CacheMan.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"

#include <QDir>
#include <QFile>
#include <QTest>

using fixtures::FakePrompt;

namespace {

// A project with a picture and a fill, not saved.
struct Unsaved {
    FakePrompt prompt;
    COvrelaDoc doc{prompt, CCacheMan::BudgetFromMegabytes(16)};

    Unsaved() {
        doc.OnNewDocument();
        QImage picture(7, 5, QImage::Format_ARGB32);
        picture.fill(0xff20c040);
        auto holder = std::make_shared<CBitmapHolder>();
        holder->CopyFrom(picture);
        const ImageLayerPtr image = CreateImageLayer(doc.cacheMan, holder, QStringLiteral("緑"));
        auto fill = std::make_shared<CKLayerF>(doc.cacheMan);
        fill->name = QStringLiteral("枠");
        fill->x = 3;
        fill->width = fill->height = 9;
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
            list.InsertLayers({image, fill}, -1, false);
        });
    }
};

QStringList Layers(const COvrelaDoc& doc) {
    QStringList layers;
    for (const LayerPtr& layer : doc.Current()->layers)
        layers << QStringLiteral("%1 %2,%3 %4x%5")
                      .arg(layer->GetDisplayName())
                      .arg(layer->x)
                      .arg(layer->y)
                      .arg(layer->width)
                      .arg(layer->height);
    return layers;
}

} // namespace

// The recovery copy of unsaved changes: written from a snapshot, found by the
// next instance once its owner has ended, and opened as the unsaved project.
class TestRecovery : public QObject {
    Q_OBJECT

    fixtures::ScopedTmpDir temp;
    QString Folder() const { return temp.filePath(QStringLiteral("recovery")); }

private Q_SLOTS:
    void cleanup() { QDir(Folder()).removeRecursively(); }

    // While its owner lives a copy is not offered; once it has ended the copy
    // opens as the project it was, modified, under the project's own path.
    void aCopyLeftBehindOpensAsTheUnsavedProject() {
        Unsaved project;
        const QString ownPath = temp.filePath(QStringLiteral("stack.png.ovrelaproj"));
        {
            CRecoveryFile copy(Folder());
            QVERIFY(copy.IsUsable());
            auto snapshot = CRecoveryFile::Take(project.doc, true);
            QVERIFY(snapshot);
            snapshot->projectPath = ownPath;
            QVERIFY(copy.Write(*snapshot));
            QVERIFY(CRecoveryFile::FindLeftBehind(Folder()).empty());
        }
        const std::vector<CLeftBehind> left = CRecoveryFile::FindLeftBehind(Folder());
        QCOMPARE(left.size(), size_t(1));
        QCOMPARE(left[0].projectPath, ownPath);

        FakePrompt prompt;
        COvrelaDoc next(prompt, CCacheMan::BudgetFromMegabytes(16));
        QVERIFY(next.OpenRecovery(left[0].recoveryFile, left[0].projectPath));
        QCOMPARE(Layers(next), Layers(project.doc));
        const auto& image = dynamic_cast<const CKLayerI&>(*next.Current()->layers.back());
        QCOMPARE(next.cacheMan->GetImage(image.imageKey)->Bitmap().pixel(3, 3), 0xff20c040u);
        QVERIFY(next.IsModified());
        QCOMPARE(next.GetPathName(), ownPath);
        QCOMPARE(next.GetTitle(), QStringLiteral("stack.png.ovrelaproj"));

        CRecoveryFile::Remove(left[0]);
        QCOMPARE(QDir(Folder()).entryList(QDir::Files), QStringList());
    }

    // A copy discarded (the project was saved, or the changes given up)
    // leaves nothing behind, not even its lock.
    void aDiscardedCopyLeavesNothing() {
        Unsaved project;
        {
            CRecoveryFile copy(Folder());
            QVERIFY(copy.Write(*CRecoveryFile::Take(project.doc, true)));
            QVERIFY(QFile::exists(copy.ProjectFile()));
            copy.Discard();
        }
        QVERIFY(CRecoveryFile::FindLeftBehind(Folder()).empty());
        QCOMPARE(QDir(Folder()).entryList(QDir::Files), QStringList());
    }

    // The copy written last replaces the one before; a project never saved
    // restores without a path, titled as new.
    void theLastCopyCounts() {
        Unsaved project;
        {
            CRecoveryFile copy(Folder());
            QVERIFY(copy.Write(*CRecoveryFile::Take(project.doc, true)));
            project.doc.DoEdit(nullptr, HINT_ALL,
                               [](CKLayerList& list) { list.layers.back()->x = 42; });
            QVERIFY(copy.Write(*CRecoveryFile::Take(project.doc, true)));
        }
        const std::vector<CLeftBehind> left = CRecoveryFile::FindLeftBehind(Folder());
        QCOMPARE(left.size(), size_t(1));
        FakePrompt prompt;
        COvrelaDoc next(prompt, CCacheMan::BudgetFromMegabytes(16));
        QVERIFY(next.OpenRecovery(left[0].recoveryFile, left[0].projectPath));
        QCOMPARE(next.Current()->layers.back()->x, 42);
        QCOMPARE(next.GetPathName(), QString());
        QCOMPARE(next.GetTitle(), QStringLiteral("無題"));
        QVERIFY(next.IsModified());
    }

    // A copy that cannot be read is told about and opens nothing.
    void aDamagedCopyOpensNothing() {
        QVERIFY(QDir().mkpath(Folder()));
        const QString damaged = QDir(Folder()).filePath(QStringLiteral("1-00000000.ovrelaproj"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a project") > 0);
        file.close();
        FakePrompt prompt;
        COvrelaDoc next(prompt, CCacheMan::BudgetFromMegabytes(16));
        QVERIFY(!next.OpenRecovery(damaged, {}));
        QCOMPARE(prompt.messages.size(), 1);
        QVERIFY(!next.IsModified());
    }
};

VITRELLE_TEST(TestRecovery);
#include "tst_Recovery.moc"
