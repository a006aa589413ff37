/*
 * Tests the layer editing commands against a real document: delete and reorder the selection, add
 * fill and picture layers, select all, toggle pivot mode, and build the picture file filter. The
 * Stack fixture records the undo state count after saving, so each test checks how many undo steps
 * a command added and whether the document became modified. Commands get the document and a null
 * view. The picture tests read fixture files or ones written to a scratch folder. Errors are
 * checked through the messages collected by the fake prompt.
 */
#include "common/FakePrompt.h"
#include "common/FixtureFiles.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"
#include "document/OvrelaDoc.h"
#include "exchange/LayerCommands.h"
#include "imaging/CacheMan.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"

#include <QDir>
#include <QImage>
#include <QTest>

using namespace fixtures;

namespace {

// A document holding the canvas and two rectangles A and B, saved, so that
// every command's undo steps can be counted from zero.
struct Stack {
    ScopedTmpDir tmp;
    FakePrompt prompt;
    COvrelaDoc doc{prompt, 64 << 20};

    // A and B are appended after the canvas, so they sit at indices 1 and 2, and the given
    // selection is set inside the same edit.
    explicit Stack(std::vector<uint32_t> selection) {
        doc.OnNewDocument();
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
            for (const char* name : {"A", "B"}) {
                auto layer = std::make_shared<CKLayerF>(doc.cacheMan);
                layer->name = QString::fromLatin1(name);
                list.layers.push_back(layer);
            }
            list.selection = selection;
        });
        doc.undo->MarkSaved();
        // This count is the baseline that NewSteps subtracts from.
        steps = int(doc.undo->states.size());
    }

    QStringList Names() const {
        QStringList names;
        for (const LayerPtr& layer : doc.Current()->layers)
            names << layer->GetDisplayName();
        return names;
    }
    // For example, four undo states now against three recorded gives one new step.
    int NewSteps() const { return int(doc.undo->states.size()) - steps; }

    int steps = 0;
};

using Command = void (*)(COvrelaDoc&, CDocView*);

} // namespace

class TestLayerCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows with only the canvas or nothing selected expect no change and no step, and the canvas
    // stays at index 0 in every row; "front already in front" still expects one step although the
    // order is unchanged.
    void reorderingCommands_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<std::vector<uint32_t>>("selection");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("steps");

        const QString del = QStringLiteral("delete"), front = QStringLiteral("front"),
                      back = QStringLiteral("back");
        const QString c = QStringLiteral("キャンバス");
        QTest::newRow("delete canvas only")
            << del << std::vector<uint32_t>{0} << QStringList{c, "A", "B"} << 0;
        QTest::newRow("delete nothing selected")
            << del << std::vector<uint32_t>{} << QStringList{c, "A", "B"} << 0;
        QTest::newRow("delete canvas and A")
            << del << std::vector<uint32_t>{0, 1} << QStringList{c, "B"} << 1;
        QTest::newRow("front canvas only")
            << front << std::vector<uint32_t>{0} << QStringList{c, "A", "B"} << 0;
        QTest::newRow("front canvas and A")
            << front << std::vector<uint32_t>{0, 1} << QStringList{c, "B", "A"} << 1;
        QTest::newRow("front already in front")
            << front << std::vector<uint32_t>{2} << QStringList{c, "A", "B"} << 1;
        QTest::newRow("back B") << back << std::vector<uint32_t>{2} << QStringList{c, "B", "A"}
                                << 1;
        QTest::newRow("back canvas only")
            << back << std::vector<uint32_t>{0} << QStringList{c, "A", "B"} << 0;
    }

    // CanReorder must agree with whether the command adds a step, and because the stack started
    // saved, the document is modified exactly when a step was added.
    void reorderingCommands() {
        QFETCH(QString, command);
        QFETCH(std::vector<uint32_t>, selection);
        QFETCH(QStringList, names);
        QFETCH(int, steps);
        Stack stack(selection);
        QCOMPARE(CanReorder(stack.doc), steps > 0);
        const Command run = command == u"delete"  ? DeleteSelected
                            : command == u"front" ? BringToFront
                                                  : SendToBack;
        run(stack.doc, nullptr);
        QCOMPARE(stack.Names(), names);
        QCOMPARE(stack.NewSteps(), steps);
        QCOMPARE(stack.doc.undo->IsModified(), steps > 0);
    }

    // With true, AddFillLayer adds an ellipse 100 by 100 at the origin with color 0x80000000 and
    // selects only it; one Undo must restore both the count and the earlier selection {1}.
    void addedFillIsSelectedAndUndone() {
        Stack stack({1});
        AddFillLayer(stack.doc, nullptr, true);
        const LayerListPtr list = stack.doc.Current();
        QCOMPARE(list->Count(), 4);
        QCOMPARE(list->selection, std::vector<uint32_t>{3});
        const auto fill = std::dynamic_pointer_cast<CKLayerF>(list->layers.back());
        QVERIFY(fill && fill->ellipse);
        QCOMPARE(fill->color, 0x80000000u);
        QCOMPARE(QRect(fill->x, fill->y, fill->width, fill->height), QRect(0, 0, 100, 100));
        QCOMPARE(fill->GetDisplayName(), QStringLiteral("楕円"));
        stack.doc.Undo();
        QCOMPARE(stack.doc.Current()->Count(), 3);
        QCOMPARE(stack.doc.Current()->selection, std::vector<uint32_t>{1});
    }

    // SelectAll records no undo step: only the fill's step is new, so one Undo removes the fill.
    void selectAllIsNoUndoStep() {
        Stack stack({1});
        AddFillLayer(stack.doc, nullptr, false);
        SelectAll(stack.doc, nullptr);
        QCOMPARE(stack.doc.Current()->selection, (std::vector<uint32_t>{0, 1, 2, 3}));
        QCOMPARE(stack.NewSteps(), 1);
        stack.doc.Undo(); // undoes the added fill, not the selection
        QCOMPARE(stack.doc.Current()->Count(), 3);
    }

    // Turning pivot mode off also clears pivotPlaced, which is set directly between the toggles;
    // each toggle adds one step.
    void pivotToggledTwice() {
        Stack stack({});
        TogglePivot(stack.doc, nullptr);
        QVERIFY(IsPivotMode(stack.doc));
        stack.doc.Current()->pivotPlaced = true;
        TogglePivot(stack.doc, nullptr);
        QVERIFY(!IsPivotMode(stack.doc));
        QVERIFY(!stack.doc.Current()->pivotPlaced);
        QCOMPARE(stack.NewSteps(), 2);
    }

    // A picture saved to the scratch folder becomes a layer named after the file, sized to the
    // picture, placed at the origin and selected alone.
    void imageFiles() {
        Stack stack({1});
        const QString picture = stack.tmp.filePath(QStringLiteral("photo.png"));
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        QVERIFY(AddImageFile(stack.doc, nullptr, picture));
        const auto layer = std::dynamic_pointer_cast<CKLayerI>(stack.doc.Current()->layers.back());
        QVERIFY(layer);
        QCOMPARE(layer->GetDisplayName(), QStringLiteral("photo.png"));
        QCOMPARE(QRect(layer->x, layer->y, layer->width, layer->height), QRect(0, 0, 30, 20));
        QCOMPARE(stack.doc.Current()->selection, std::vector<uint32_t>{3});

        // A file with a picture extension but text content is refused with a message naming its
        // path and adds no step beyond the first picture's.
        const QString broken = stack.tmp.filePath(QStringLiteral("broken.jpg"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no picture");
        file.close();
        QVERIFY(!AddImageFile(stack.doc, nullptr, broken));
        QCOMPARE(stack.prompt.messages, QStringList{broken + QStringLiteral("を開けません。")});
        QCOMPARE(stack.NewSteps(), 1);
    }

    // A damaged picture of a new format takes the same road as any other: the
    // message, and nothing added to the project or its store.
    void damagedPicturesOfEveryFormatAreRefused_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"webp-cut.webp", "avif-cut.avif", "avif-lying.avif", "heic-cut.heic",
              "heic-lying.heic", "jxl-cut.jxl", "jxl-lying.jxl"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    // Besides the message, the project's names and undo steps must be unchanged, and the store
    // folder must hold no TMP* files.
    void damagedPicturesOfEveryFormatAreRefused() {
        QFETCH(QString, name);
        Stack stack({1});
        const QString path = FixturePath(QStringLiteral("formats/") + name);
        const QStringList before = stack.Names();
        QVERIFY(!AddImageFile(stack.doc, nullptr, path));
        QCOMPARE(stack.prompt.messages, QStringList{path + QStringLiteral("を開けません。")});
        QCOMPARE(stack.Names(), before);
        QCOMPARE(stack.NewSteps(), 0);
        const QString store = stack.doc.cacheMan->GetStore().GetIdentity()->folder;
        QVERIFY(QDir(store).entryList({QStringLiteral("TMP*")}, QDir::Files).isEmpty());
    }

    // Every format of the list adds as a layer of its picture's size.
    void picturesOfEveryNewFormatAreAdded_data() {
        // The rows named as turned expect width and height swapped against the other rows.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("webp") << "webp-alpha.webp" << QSize(48, 32);
        QTest::newRow("tiff") << "tiff-pages.tif" << QSize(48, 32);
        QTest::newRow("avif turned") << "avif-turn-mirror.avif" << QSize(32, 48);
        QTest::newRow("heic turned") << "heic-turned.heic" << QSize(32, 48);
        QTest::newRow("jxl turned") << "jxl-exif6.jxl" << QSize(32, 48);
    }
    void picturesOfEveryNewFormatAreAdded() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        Stack stack({1});
        QVERIFY(AddImageFile(stack.doc, nullptr, FixturePath(QStringLiteral("formats/") + name)));
        const auto layer = std::dynamic_pointer_cast<CKLayerI>(stack.doc.Current()->layers.back());
        QVERIFY(layer);
        QCOMPARE(layer->GetDisplayName(), name);
        QCOMPARE(QSize(layer->width, layer->height), size);
    }

    // Labels and pattern lists alternate, separated by " | ", and the string ends in "||"; the
    // picture patterns appear both in the label and as the filter.
    void imageFileFilter() {
        QCOMPARE(ImageFileFilter(),
                 QStringLiteral(
                     "画像ファイル(*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.exif;*.webp;"
                     "*.avif;*.heic;*.heif;*.jxl) | "
                     "*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.exif;*.webp;*.avif;*.heic;"
                     "*.heif;*.jxl | すべてのファイル(*.*) | *||"));
    }
};

VITRELLE_TEST(TestLayerCommands);
#include "tst_LayerCommands.moc"
