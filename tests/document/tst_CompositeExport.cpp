/*
 * Drives a COvrelaDoc through Save, SaveAs and ExportCompositePicture with a FakePrompt that
 * records each save dialog and message and hands back queued file names and answers, then checks
 * what was recorded and which files were left in temporary folders. A save writes a composite
 * picture and a project file named after it with ".ovrelaproj" appended. The tests pin down which
 * extensions and canvas transparencies are accepted, when the user is asked first, and that a
 * failed save leaves earlier files untouched. Other tests cover the picture store: running short
 * of room, a removed store folder, and reopening a project whose file is removed or overwritten.
 */
#include "common/FakePrompt.h"
#include "common/FileSizeLimit.h"
#include "common/TestRegistry.h"

#include "document/CompositeExport.h"
#include "document/OvrelaDoc.h"
#include "imaging/BitmapHolder.h"
#include "imaging/CacheMan.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using fixtures::FakePrompt;

namespace {

// Expected as the only message when Save finds the current picture extension cannot hold a
// composite that has become transparent, before the PNG-only dialog opens.
const QString transparencyFirst =
    QStringLiteral("透明度を維持して保存するために拡張子をpngかwebpに変更してください。\r\n\r\n"
                   "または、キャンバスの色を不透明にしてから保存してください。");
// Expected before the dialog when the open project's path has no picture extension, as with
// x.ovrelaproj.
const QString extensionFirst =
    QStringLiteral("拡張子をpng、jpg、jpeg、bmp、webpのいずれかにしてください。");
// Expected when the name chosen in the dialog cannot hold transparency; in that case neither file
// is written.
const QString transparencyRefused =
    QStringLiteral("保存できませんでした。\r\n\r\n透明度を維持して保存するために拡張子はpngかwebpを"
                   "指定してください。\r\nまたは、キャンバスの色を不透明にしてから保存して"
                   "ください。");
// Expected when the chosen name has an unsupported extension, such as .gif, or is a bare project
// name.
const QString extensionRefused = QStringLiteral("保存できませんでした。\r\n\r\n拡張子はpng、jpg、jp"
                                                "eg、bmp、webpのいずれかを指定してください。");
// Offered for a transparent composite: two picture types plus all files, in the pipe-separated
// form ending in a double pipe, so index 1 is PNG.
const QString pngOnlyFilter = QStringLiteral(
    "pngファイル (*.png)|*.png|webpファイル (*.webp)|*.webp|すべてのファイル (*.*)|*.*||");
// Offered for an opaque composite; the positions png 1, jpg/jpeg 2, bmp 3 and webp 4 are the
// filterIndex values that resavingWritesWithoutAsking expects.
const QString fourFilter =
    QStringLiteral("pngファイル (*.png)|*.png|jpgファイル (*.jpg;*.jpeg)|*.jpg;*.jpeg|bmpファイル "
                   "(*.bmp)|*.bmp|webpファイル (*.webp)|*.webp|すべてのファイル (*.*)|*.*||");

// A document with a half-transparent black fill at (10, 5) of 10 x 5 pixels on a
// canvas of the given colour, 20 x 10 pixels: pixel (2, 2) shows the canvas.
struct Project {
    // Members are built in declaration order, so the prompt exists before doc is constructed with
    // it and is destroyed after doc.
    FakePrompt prompt;
    COvrelaDoc doc{prompt, CCacheMan::BudgetFromMegabytes(16)};

    // OnNewDocument gives a document whose only layer is the canvas; adding the fill makes the
    // count 2, which later tests build on.
    explicit Project(uint32_t canvasColor) {
        doc.OnNewDocument();
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
            list.Canvas()->color = canvasColor;
            auto fill = std::make_shared<CKLayerF>(list.cacheMan);
            fill->x = 10;
            fill->y = 5;
            fill->width = 10;
            fill->height = 5;
            // Index -1 puts the fill after the canvas; AddNoise uses it too, so added pictures
            // follow at indexes 2, 3 and so on.
            list.InsertLayers({fill}, -1, false);
        });
    }
    // HINT_PROPERTIES is enough for a colour change; the edit marks the document modified, which
    // the Save calls after it rely on.
    void SetCanvasColor(uint32_t color) {
        doc.DoEdit(nullptr, HINT_PROPERTIES,
                   [&](CKLayerList& list) { list.Canvas()->color = color; });
    }
};

// A picture layer of a noisy picture, whose store file is about as large as its
// pixels, added to the project in front.
ImageLayerPtr AddNoise(COvrelaDoc& doc, int side, quint32 seed, const QString& name) {
    // Every pixel gets a random colour with alpha forced to 0xFF, so the picture stays opaque and
    // hardly compresses: 200 x 200 pixels is about 160000 bytes of colour.
    QImage noisy(side, side, QImage::Format_ARGB32);
    // Seeded, so the same side and seed give the same picture on every run.
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            noisy.setPixel(x, y, random.generate() | 0xFF000000u);
    }
    auto holder = std::make_shared<CBitmapHolder>();
    holder->CopyFrom(noisy);
    // The name is what a failed save reports when this picture's data has been lost.
    const ImageLayerPtr layer = CreateImageLayer(doc.cacheMan, holder, name);
    doc.DoEdit(nullptr, HINT_ALL,
               [&](CKLayerList& list) { list.InsertLayers({layer}, -1, false); });
    // Returned so tests can look up its imageKey in the cache later.
    return layer;
}

// Colours are packed ARGB with alpha in the top byte, so 0xFEFFFFFF is white at alpha 254.
constexpr uint32_t opaqueWhite = 0xFFFFFFFF;
constexpr uint32_t transparent = 0x00000000;

} // namespace

class TestCompositeExport : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // The folder lives as long as the test object, so files from earlier test functions stay;
    // tests use distinct names or data tags. Qt Test runs slots in declaration order, so the first
    // test still sees it empty.
    QString PathOf(const QString& name) const { return folder.filePath(name); }
    static bool Exists(const QString& path) { return QFile::exists(path); }
    // An unreadable file gives an empty array, so byte comparisons fail rather than abort.
    static QByteArray ReadAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // With no path yet, Save goes straight to the dialog with no message; transparency limits it
    // to PNG and WebP with PNG selected and no name proposed.
    void freshTransparentProjectGoesStraightToThePngDialog() {
        Project p(transparent);
        QVERIFY(!p.doc.Save()); // cancelled
        QVERIFY(p.prompt.messages.isEmpty());
        QCOMPARE(int(p.prompt.dialogs.size()), 1);
        const CUserPrompt::SaveDialog& dialog = p.prompt.dialogs[0];
        QCOMPARE(dialog.filter, pngOnlyFilter);
        QCOMPARE(dialog.defaultExtension, QStringLiteral("png"));
        QCOMPARE(dialog.filterIndex, 1);
        QCOMPARE(dialog.initialName, QString());
        QVERIFY(p.doc.IsModified());
        // A cancelled save writes nothing into the folder.
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }

    // The first SaveAs writes photo.jpg and photo.jpg.ovrelaproj and makes the project file the
    // document's path; making the canvas translucent then turns Save into a warning plus a PNG
    // dialog.
    void savedJpegBecomingTransparentAsksForPng() {
        Project p(opaqueWhite);
        const QString jpg = PathOf(QStringLiteral("photo.jpg"));
        p.prompt.fileNames.push_back(jpg);
        QVERIFY(p.doc.SaveAs());
        QCOMPARE(p.prompt.dialogs[0].filter, fourFilter);
        QVERIFY(Exists(jpg) && Exists(jpg + ".ovrelaproj"));
        QCOMPARE(p.doc.GetPathName(), jpg + ".ovrelaproj");
        QVERIFY(!p.doc.IsModified());
        QCOMPARE(p.doc.GetTitle(), QStringLiteral("photo.jpg.ovrelaproj"));

        // Alpha 0x80 makes the canvas half transparent, which JPEG cannot hold.
        p.SetCanvasColor(0x80FFFFFF);
        QVERIFY(!p.doc.Save()); // the dialog is cancelled
        QCOMPARE(p.prompt.messages, QStringList{transparencyFirst});
        // Entry 0 was the dialog of the first SaveAs; the proposed name swaps the extension and
        // keeps the folder.
        const CUserPrompt::SaveDialog& dialog = p.prompt.dialogs.at(1);
        QCOMPARE(dialog.initialName, PathOf(QStringLiteral("photo.png")));
        QCOMPARE(dialog.filter, pngOnlyFilter);
        QVERIFY(p.doc.IsModified());
    }

    // The project file is written and reopened under a name with no picture extension, so Save
    // asks, proposing x.png with PNG selected.
    void projectWithoutPictureExtensionAsksForOne() {
        Project p(opaqueWhite);
        const QString project = PathOf(QStringLiteral("x.ovrelaproj"));
        QVERIFY(p.doc.WriteProjectFile(project));
        QVERIFY(p.doc.OnOpenDocument(project));
        QVERIFY(!p.doc.Save());
        QCOMPARE(p.prompt.messages, QStringList{extensionFirst});
        QCOMPARE(p.prompt.dialogs.at(0).initialName, PathOf(QStringLiteral("x.png")));
        QCOMPARE(p.prompt.dialogs.at(0).filterIndex, 1);
    }

    // The filter index follows the file's extension; photo.JPEG mapping to 2 shows the match
    // ignores case.
    void resavingWritesWithoutAsking_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filterIndex");
        QTest::newRow("png") << "photo.png" << 1;
        QTest::newRow("bmp") << "photo.bmp" << 3;
        QTest::newRow("jpeg") << "photo.JPEG" << 2;
        QTest::newRow("webp") << "photo.webp" << 4;
    }
    void resavingWritesWithoutAsking() {
        QFETCH(QString, name);
        QFETCH(int, filterIndex);
        Project p(opaqueWhite);
        const QString picture = PathOf(name);
        // Removed first, so the existence check below can only pass because of this Save.
        QFile::remove(picture);
        // Only the project file is written, as a previous save would have left it, so Save already
        // knows the picture's name.
        QVERIFY(p.doc.WriteProjectFile(picture + ".ovrelaproj")); // as saved before
        // Pixel (2, 2) lies outside the fill, which covers x 10 to 19 and y 5 to 9, so it shows
        // the new black canvas.
        p.SetCanvasColor(0xFF000000);
        QVERIFY(p.doc.Save());
        QVERIFY(p.prompt.dialogs.empty());
        QVERIFY(p.prompt.messages.isEmpty());
        QVERIFY(Exists(picture));
        QCOMPARE(QImage(picture).pixel(2, 2), qRgb(0, 0, 0)); // the new canvas colour

        p.SetCanvasColor(0xFF00FF00);
        // A queued nullopt makes the dialog come back cancelled.
        p.prompt.fileNames.push_back(std::nullopt);
        QVERIFY(!p.doc.SaveAs()); // Save As always asks, proposing the same picture
        QCOMPARE(p.prompt.dialogs.at(0).initialName, picture);
        QCOMPARE(p.prompt.dialogs.at(0).filterIndex, filterIndex);
    }

    void namesChosenInTheDialog_data() {
        QTest::addColumn<uint32_t>("canvas");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // An empty picture column means the save is refused and the target folder stays empty.
        QTest::addColumn<QString>("picture"); // empty: nothing written
        // A typed project name is taken to mean the picture it was named after:
        // photo.png.ovrelaproj gives photo.png.
        QTest::newRow("project name means the picture beside it")
            << opaqueWhite << "photo.png.ovrelaproj"
            << ""
            << "photo.png";
        // Dropping .ovrelaproj from shot.ovrelaproj leaves shot, which has no picture extension,
        // so it is refused.
        QTest::newRow("bare project name has no picture extension")
            << opaqueWhite << "shot.ovrelaproj" << extensionRefused << "";
        QTest::newRow("gif refused") << opaqueWhite << "picture.gif" << extensionRefused << "";
        QTest::newRow("transparent into jpeg refused")
            << transparent << "t.jpg" << transparencyRefused << "";
        QTest::newRow("transparent into png") << transparent << "t.png"
                                              << ""
                                              << "t.png";
        QTest::newRow("transparent into webp") << transparent << "t.WebP"
                                               << ""
                                               << "t.WebP";
        QTest::newRow("upper-case extension") << opaqueWhite << "U.BMP"
                                              << ""
                                              << "U.BMP";
    }
    void namesChosenInTheDialog() {
        QFETCH(uint32_t, canvas);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, picture);
        // A folder of its own for each row, so the listing below shows only this row's files.
        QTemporaryDir target;
        Project p(canvas);
        p.prompt.fileNames.push_back(target.filePath(typed));
        // SaveAs succeeds exactly when a picture name is expected.
        QCOMPARE(p.doc.SaveAs(), !picture.isEmpty());
        QCOMPARE(p.prompt.messages, message.isEmpty() ? QStringList() : QStringList{message});
        // Sorted by name, the picture comes before its project file because its name is a prefix
        // of the other.
        const QStringList written = QDir(target.path()).entryList(QDir::Files, QDir::Name);
        if (picture.isEmpty())
            QVERIFY2(written.isEmpty(), qPrintable(written.join(u' ')));
        else
            QCOMPARE(written, (QStringList{picture, picture + ".ovrelaproj"}));
    }

    // Opaque composites become 24-bit pictures; any transparency keeps alpha.
    void pictureDepth_data() {
        // Alpha 254 on the canvas is one step short of opaque, which is enough to keep an alpha
        // channel.
        QTest::addColumn<uint32_t>("canvas");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("opaque") << opaqueWhite << false;
        QTest::newRow("one translucent pixel is enough") << 0xFEFFFFFF << true;
    }
    void pictureDepth() {
        QFETCH(uint32_t, canvas);
        QFETCH(bool, alpha);
        Project p(canvas);
        // The data tag names the file, so the rows do not overwrite each other in the shared
        // folder.
        const QString picture = PathOf(QTest::currentDataTag() + QStringLiteral(".png"));
        p.prompt.fileNames.push_back(picture);
        QVERIFY(p.doc.SaveAs());
        const QImage saved(picture);
        QCOMPARE(saved.size(), QSize(20, 10));
        QCOMPARE(saved.hasAlphaChannel(), alpha);
        // Pixel (2, 2) shows the canvas, so its alpha is 0xFE when alpha is kept and 0xFF in a
        // 24-bit picture.
        QCOMPARE(qAlpha(saved.pixel(2, 2)), alpha ? 0xFE : 0xFF);
    }

    // Save As asks once when the picture or the project beside it is there
    // already, naming what would be replaced; No leaves both as they were.
    void saveAsAsksBeforeReplacingEitherFile_data() {
        QTest::addColumn<bool>("pictureThere");
        QTest::addColumn<bool>("projectThere");
        QTest::addColumn<int>("answer");
        // Rows in which no file is there still need an answer in the column, but no question is
        // asked, so it goes unused.
        const int yes = CUserPrompt::AnswerYes, no = CUserPrompt::AnswerNo;
        QTest::newRow("neither") << false << false << no;
        QTest::newRow("picture, replaced") << true << false << yes;
        QTest::newRow("picture, kept") << true << false << no;
        QTest::newRow("another project, replaced") << false << true << yes;
        QTest::newRow("another project, kept") << false << true << no;
        QTest::newRow("both, kept") << true << true << no;
    }
    void saveAsAsksBeforeReplacingEitherFile() {
        QFETCH(bool, pictureThere);
        QFETCH(bool, projectThere);
        QFETCH(int, answer);
        const QTemporaryDir there;
        const QString picture = there.filePath(QStringLiteral("other.png"));
        const QString project = picture + QStringLiteral(".ovrelaproj");
        const QByteArray old("another project's bytes");
        // Files that should be there are filled with bytes that are no valid image; for absent
        // ones the check passes without touching the disk.
        for (const auto& [path, present] :
             {std::pair{picture, pictureThere}, {project, projectThere}}) {
            QFile file(path);
            QVERIFY(!present || (file.open(QIODevice::WriteOnly) && file.write(old) == old.size()));
        }
        Project p(opaqueWhite);
        p.prompt.fileNames.push_back(picture);
        p.prompt.answers.push_back(CUserPrompt::Answer(answer));
        const bool saved = p.doc.SaveAs();

        QStringList named;
        if (pictureThere)
            named << picture;
        if (projectThere)
            named << project;
        // One question is expected, listing every existing path on its own line, picture first.
        const QStringList asked =
            named.isEmpty()
                ? QStringList()
                : QStringList{named.join(QStringLiteral("\r\n")) +
                              QStringLiteral(" は既に存在します。\r\n上書きしますか？")};
        QCOMPARE(p.prompt.messages, asked);
        // The save goes ahead when nothing was there to replace or the answer was yes; No makes
        // SaveAs fail.
        const bool replaced = named.isEmpty() || answer == CUserPrompt::AnswerYes;
        QCOMPARE(saved, replaced);
        // The old bytes are not a picture, so a readable picture shows a replacement was written,
        // whether or not one was there before.
        QCOMPARE(QImage(picture).isNull(), !replaced);
        QFile file(project);
        // The project keeps its old bytes only when it was there and the user declined.
        QCOMPARE(file.open(QIODevice::ReadOnly) && file.readAll() == old,
                 projectThere && !replaced);
    }

    // A picture whose store file could not be written for want of room makes
    // a save fail, before either file is written, only while there is still
    // no room: once there is, the project saves with the picture in it.
    void aFailedStoreWriteDoesNotBlockSavingForever() {
        Project p(opaqueWhite);
        const QString picture = PathOf(QStringLiteral("room.png"));
        {
            // In this scope, the 4096-byte limit keeps the noise picture's store file, about
            // 160000 bytes, from being written.
            const fixtures::ScopedFileSizeLimit tempAlmostFull(4096);
            AddNoise(p.doc, 200, 5, QStringLiteral("noise"));
            // Settles the outcome of the store write before SaveAs looks at it.
            p.doc.cacheMan->FinishWrites();
            p.prompt.fileNames.push_back(picture);
            QVERIFY(!p.doc.SaveAs());
            // The refusal comes before the dialog, so the file name queued above is still waiting.
            QVERIFY(p.prompt.dialogs.empty()); // refused before the dialog came
            QCOMPARE(p.prompt.messages,
                     QStringList{QStringLiteral("プロジェクトをファイルに保存できません。")});
        }
        // The limit ends with the scope; the still-queued name is what the SaveAs below receives.
        QVERIFY(!Exists(picture) && !Exists(picture + projectExtension));
        QVERIFY(p.doc.SaveAs());
        FakePrompt again;
        // A second document reads the project back, so the picture must have come from the saved
        // file, not this process's cache.
        COvrelaDoc reopened(again, CCacheMan::BudgetFromMegabytes(16));
        QVERIFY(reopened.OnOpenDocument(picture + projectExtension));
        // The noise was inserted last, so it is the back layer.
        const auto& image = dynamic_cast<const CKLayerI&>(*reopened.Current()->layers.back());
        QCOMPARE(reopened.cacheMan->GetImage(image.imageKey)->Bitmap().size(), QSize(200, 200));
    }

    // The pictures of an opened project are copied out of its file after the
    // layers are read. They are whole whatever happens to the file meanwhile:
    // removed, or saved over by the program itself at once. A picture of a few
    // bytes lies in the reader's buffer, a larger one past it.
    void openedPicturesOutliveTheirProjectFile_data() {
        QTest::addColumn<bool>("savedOver"); // else removed
        QTest::newRow("file removed") << false;
        QTest::newRow("saved over at once") << true;
    }
    void openedPicturesOutliveTheirProjectFile() {
        QFETCH(bool, savedOver);
        Project p(opaqueWhite);
        // A 3 x 3 picture, one of 300 x 300 and one of 120 x 120 cover data inside and beyond the
        // reader's buffer.
        const std::vector<ImageLayerPtr> layers{AddNoise(p.doc, 3, 1, QStringLiteral("tiny")),
                                                AddNoise(p.doc, 300, 2, QStringLiteral("large")),
                                                AddNoise(p.doc, 120, 3, QStringLiteral("last"))};
        const QString picture = PathOf(QTest::currentDataTag() + QStringLiteral(".png"));
        const QString project = picture + projectExtension;
        p.prompt.fileNames.push_back(picture);
        QVERIFY(p.doc.SaveAs());

        FakePrompt again;
        COvrelaDoc reopened(again, CCacheMan::BudgetFromMegabytes(16));
        // Straight after opening, the project file is either saved over by the reopened document
        // or removed.
        QVERIFY(reopened.OnOpenDocument(project));
        if (savedOver)
            QVERIFY(reopened.Save());
        else
            QVERIFY(QFile::remove(project));
        // The pictures are checked in the reopened document, or, when the file was saved over, in
        // a third document that reads that rewritten file.
        COvrelaDoc* shown = &reopened;
        FakePrompt third;
        COvrelaDoc savedAgain(third, CCacheMan::BudgetFromMegabytes(16));
        if (savedOver) {
            QVERIFY(savedAgain.OnOpenDocument(project));
            shown = &savedAgain;
        }
        // Five layers: canvas, fill and the three pictures at indexes 2 to 4.
        QCOMPARE(shown->Current()->Count(), 5);
        for (size_t i = 0; i < layers.size(); ++i) {
            const auto& image = dynamic_cast<const CKLayerI&>(*shown->Current()->layers[2 + i]);
            const BitmapPtr read = shown->cacheMan->GetImage(image.imageKey);
            QVERIFY(read);
            // Each picture must match the bitmap the first document was given.
            QCOMPARE(read->Bitmap(), p.doc.cacheMan->GetImage(layers[i]->imageKey)->Bitmap());
        }
    }

    // The pictures are copied later, but a project whose file ends inside a
    // picture is still refused at once, and the project open before stays.
    void aProjectCutShortInsideAPictureIsRefused() {
        Project p(opaqueWhite);
        AddNoise(p.doc, 100, 4, QStringLiteral("noise"));
        const QString picture = PathOf(QStringLiteral("cut.png"));
        p.prompt.fileNames.push_back(picture);
        QVERIFY(p.doc.SaveAs());
        const QString project = picture + projectExtension;
        const QByteArray whole = ReadAll(project);
        QFile file(project);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Dropping the last 1000 bytes ends the file inside the 100 x 100 noise picture.
        file.write(whole.left(whole.size() - 1000)); // the noise's file is about 30 KB
        file.close();

        FakePrompt again;
        COvrelaDoc reopened(again, CCacheMan::BudgetFromMegabytes(16));
        // A new one-layer document is open first, so the check below shows a failed open leaves it
        // in place.
        reopened.OnNewDocument();
        QVERIFY(!reopened.OnOpenDocument(project));
        QCOMPARE(again.messages,
                 QStringList{QStringLiteral("ドキュメントを開くことに失敗しました。")});
        QCOMPARE(reopened.Current()->Count(), 1);
    }

    // The store's folder removed under the program: pictures still in memory
    // go into a new store and the save succeeds; a picture no longer in memory
    // is named, and neither file is touched.
    void aVanishedStoreNeverWritesAnIncompleteComposite_data() {
        QTest::addColumn<bool>("allInMemory");
        QTest::newRow("every picture in memory") << true;
        QTest::newRow("one picture only in the store") << false;
    }
    void aVanishedStoreNeverWritesAnIncompleteComposite() {
        QFETCH(bool, allInMemory);
        Project p(opaqueWhite);
        const ImageLayerPtr kept = AddNoise(p.doc, 30, 1, QStringLiteral("kept"));
        const ImageLayerPtr lost = AddNoise(p.doc, 40, 2, QStringLiteral("lost"));
        const QString picture = PathOf(QTest::currentDataTag() + QStringLiteral(".png"));
        p.prompt.fileNames.push_back(picture);
        QVERIFY(p.doc.SaveAs());
        const QByteArray savedPicture = ReadAll(picture);
        const QByteArray savedProject = ReadAll(picture + projectExtension);
        // Releasing drops the in-memory copy, so only the store held this picture before its
        // folder goes.
        if (!allInMemory)
            p.doc.cacheMan->Release(lost->imageKey);
        QVERIFY(QDir(p.doc.cacheMan->GetStore().GetIdentity()->folder).removeRecursively());
        // A new canvas colour gives Save something to write and makes a changed project file
        // detectable.
        p.SetCanvasColor(0xFF102030);

        QCOMPARE(p.doc.Save(), allInMemory);
        if (allInMemory) {
            QVERIFY(p.prompt.messages.isEmpty());
            QVERIFY(ReadAll(picture + projectExtension) != savedProject);
            FakePrompt again;
            COvrelaDoc reopened(again, CCacheMan::BudgetFromMegabytes(16));
            QVERIFY(reopened.OnOpenDocument(picture + projectExtension));
            // Canvas, fill and both pictures came back, so nothing was lost.
            QCOMPARE(reopened.Current()->Count(), 4);
            return;
        }
        QCOMPARE(p.prompt.messages, QStringList{QStringLiteral(
                                        "保存できませんでした。\r\n\r\n次のレイヤーの画像がテンポ"
                                        "ラリファイルから失われました。\r\nlost")});
        // Both files are byte for byte those of the first save.
        QCOMPARE(ReadAll(picture), savedPicture);
        QCOMPARE(ReadAll(picture + projectExtension), savedProject);
        QVERIFY(p.doc.IsModified());
        // The picture still in memory was written into the new store.
        QVERIFY(p.doc.cacheMan->GetStore().FindFile(kept->imageKey));
    }

    void failedPictureStillWritesTheProject() {
        Project p(opaqueWhite);
        const QString picture = PathOf(QStringLiteral("blocked.png"));
        // A directory named blocked.png stands where the picture goes, so only the picture write
        // fails.
        QDir().mkpath(picture); // a folder where the picture should go
        p.prompt.fileNames.push_back(picture);
        QVERIFY(!p.doc.SaveAs());
        QCOMPARE(p.prompt.messages,
                 QStringList{QStringLiteral("画像をファイルに保存できません。")});
        QVERIFY(QFileInfo(picture).isDir());
        QVERIFY(Exists(picture + ".ovrelaproj"));
        // The project file was written, so the document counts as saved although SaveAs reports
        // false.
        QVERIFY(!p.doc.IsModified());
    }

    // A save that fails leaves the files of the previous save as they were.
    void failedProjectWriteKeepsPreviousFiles() {
        Project p(opaqueWhite);
        const QString picture = PathOf(QStringLiteral("keep.png"));
        p.prompt.fileNames.push_back(picture);
        QVERIFY(p.doc.SaveAs());
        QFile project(picture + ".ovrelaproj");
        QVERIFY(project.open(QIODevice::ReadOnly));
        const QByteArray before = project.readAll();
        project.close();

        p.SetCanvasColor(0xFF0000FF);
        // The folder "missing" does not exist, so this save fails.
        p.prompt.fileNames.push_back(folder.filePath(QStringLiteral("missing/keep.png")));
        QVERIFY(!p.doc.SaveAs());
        QVERIFY(p.doc.IsModified());
        // The path stays on the earlier project, and (2, 2) still shows the white canvas of that
        // save, not the blue one.
        QCOMPARE(p.doc.GetPathName(), picture + ".ovrelaproj");
        QVERIFY(project.open(QIODevice::ReadOnly));
        QCOMPARE(project.readAll(), before);
        QCOMPARE(QImage(picture).pixel(2, 2), qRgb(255, 255, 255));
    }

    // The picture alone, under the rules and with the messages of a save.
    void exportsThePictureAlone_data() {
        QTest::addColumn<uint32_t>("canvas");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // empty: the picture is written
        QTest::newRow("opaque into jpeg") << opaqueWhite << "e.jpg"
                                          << "";
        QTest::newRow("transparent into png") << transparent << "t.png"
                                              << "";
        QTest::newRow("transparent into webp") << transparent << "t.webp"
                                               << "";
        QTest::newRow("opaque into webp") << opaqueWhite << "o.webp"
                                          << "";
        QTest::newRow("transparent into bmp refused")
            << transparent << "t.bmp" << transparencyRefused;
        QTest::newRow("gif refused") << opaqueWhite << "e.gif" << extensionRefused;
        // The extension is fine here; only the write fails.
        QTest::newRow("no such folder")
            << opaqueWhite << "missing/e.png" << QStringLiteral("画像をファイルに保存できません。");
    }
    void exportsThePictureAlone() {
        QFETCH(uint32_t, canvas);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QTemporaryDir target;
        Project p(canvas);
        const QString picture = target.filePath(name);
        // Only the picture is written; the dialog is never shown and the document stays modified,
        // as the checks below confirm.
        QCOMPARE(ExportCompositePicture(p.doc, picture), message.isEmpty());
        QCOMPARE(p.prompt.messages, message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(p.prompt.dialogs.empty());
        // A picture that was not written reads as a null image of 0 x 0.
        QCOMPARE(QImage(picture).size(), message.isEmpty() ? QSize(20, 10) : QSize(0, 0));
        QVERIFY(!Exists(picture + ".ovrelaproj"));
        QVERIFY(p.doc.IsModified());
    }

    // WebP is written losslessly: the half-transparent fill and the
    // transparent canvas come back exactly as they were rendered.
    void webpKeepsTheCompositeExactly() {
        Project p(transparent);
        const QString picture = PathOf(QStringLiteral("exact.webp"));
        QVERIFY(ExportCompositePicture(p.doc, picture));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A WebP file begins with a RIFF container header.
        QCOMPARE(file.read(4), QByteArray("RIFF"));
        bool hasTransparency = false;
        // Renders the same composite that was exported and reports whether any pixel is not fully
        // opaque.
        const BitmapPtr composite = p.doc.RenderDocumentBitmap(hasTransparency);
        QVERIFY(composite && hasTransparency);
        const QImage written = QImage(picture).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(written.size(), composite->Bitmap().size());
        for (int y = 0; y < written.height(); ++y) {
            for (int x = 0; x < written.width(); ++x) {
                const QRgb want = composite->Bitmap().pixel(x, y), got = written.pixel(x, y);
                // The colour of a fully transparent pixel is nobody's business.
                QVERIFY(qAlpha(want) == 0 ? qAlpha(got) == 0 : got == want);
            }
        }
    }

    // Two small projects of turned, scaled, faded, mirrored and negative
    // pictures and fills, stored beside the pictures an earlier version of the
    // program rendered for them: the composite and the PNG written from it must
    // hold exactly those pixels, the opaque one without an alpha channel, also
    // when the pictures were prefetched on opening, as the window program does.
    void rendersTheStoredProjectsAsBefore_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("prefetched");
        QTest::newRow("opaque") << "opaque.png" << false;
        QTest::newRow("transparent") << "transparent.png" << false;
        QTest::newRow("opaque, prefetched") << "opaque.png" << true;
    }
    void rendersTheStoredProjectsAsBefore() {
        QFETCH(QString, name);
        QFETCH(bool, prefetched);
        // TEST_DATA_DIR is supplied at build time; each stored picture has its project beside it
        // under the same name with the project extension.
        const QString stored = QStringLiteral(TEST_DATA_DIR "/") + name;
        const QImage before = QImage(stored).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!before.isNull());
        FakePrompt prompt;
        COvrelaDoc doc(prompt, CCacheMan::BudgetFromMegabytes(16));
        QVERIFY(doc.OnOpenDocument(stored + projectExtension));
        // Loads the pictures early after opening, which must not change what is rendered.
        if (prefetched)
            doc.PrefetchPictures();
        bool hasTransparency = false;
        const BitmapPtr composite = doc.RenderDocumentBitmap(hasTransparency);
        QVERIFY(composite);
        QCOMPARE(composite->Bitmap(), before);

        QTemporaryDir target;
        const QString written = target.filePath(QStringLiteral("again.png"));
        QVERIFY(ExportCompositePicture(doc, written));
        const QImage again(written);
        // The written PNG has an alpha channel exactly when the composite was found transparent.
        QCOMPARE(again.hasAlphaChannel(), hasTransparency);
        QCOMPARE(again.convertToFormat(QImage::Format_ARGB32), before);
        QCOMPARE(hasTransparency, name.startsWith(u"transparent"));
    }

    void nothingToRenderIsReported() {
        Project p(opaqueWhite);
        p.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) {
            // The save is refused before any dialog, with one message that no picture could be
            // made.
            list.Canvas()->autoSize = false; // a canvas of 0 x 0 pixels
        });
        QVERIFY(!p.doc.Save());
        QCOMPARE(p.prompt.messages, QStringList{QStringLiteral("保存用の画像を作成できません。")});
        QVERIFY(p.prompt.dialogs.empty());
    }
};

// Handed to VITRELLE_TEST from common/TestRegistry.h; the moc include below supplies the Q_OBJECT
// code for a class defined in a .cpp file.
VITRELLE_TEST(TestCompositeExport);
#include "tst_CompositeExport.moc"
