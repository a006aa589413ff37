/*
 * Tests how clipboard and drag data become layers. ImportData picks a source among virtual files,
 * file lists, browser links and bitmaps, and CanPaste judges formats by name alone. Paste brings
 * layer blocks back as one undo step and places them, and MoveBlockToward shifts a selected block.
 * In the drop path, ClassifyDrop records what a drag holds in the document's drop state;
 * PerformDrop then acts on it, asking for an effect or opening a project through DropActions
 * callbacks. Each test builds its QMimeData by hand.
 */
#include "ExchangeFixtures.h"
#include "common/TestRegistry.h"
#include "exchange/ClipboardFormats.h"
#include "exchange/Import.h"
#include "exchange/LayerBlock.h"
#include "model/KLayerC.h"

#include <QBuffer>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QtEndian>

using namespace fixtures;

namespace {

// A 32-bit count, then per name 72 zero bytes and a 260-unit UTF-16 name field, all little-endian.
QByteArray Descriptor(const QStringList& names) {
    QByteArray block(4, '\0');
    qToLittleEndian<uint32_t>(uint32_t(names.size()), block.data());
    for (const QString& name : names) {
        QByteArray units(260 * 2, '\0');
        for (qsizetype i = 0; i < name.size(); ++i)
            qToLittleEndian<uint16_t>(name[i].unicode(), units.data() + 2 * i);
        block += QByteArray(72, '\0') + units;
    }
    return block;
}

// PNG-encodes an image in memory for use as file contents.
QByteArray PngBytes(QImage image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

QList<QUrl> Urls(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    return urls;
}

// Null when the layer at that index is not an image layer; at() throws past the end.
std::shared_ptr<CKLayerI> ImageAt(const CKLayerList& list, int index) {
    return std::dynamic_pointer_cast<CKLayerI>(list.layers.at(size_t(index)));
}

} // namespace

class TestImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Virtual files win over a file list, which wins over a bitmap.
    void sourcesInOrder() {
        ExchangeDoc d;
        const QString red = d.WritePicture("red.png", ExchangeDoc::Picture(3, 2, 0xffff0000));
        QMimeData data;
        // Of the two described files only the second is a picture, while the contents hold one
        // file's bytes.
        data.setData(fileGroupDescriptorFormat,
                     Descriptor({QStringLiteral("notes.txt"), QStringLiteral("blue.PNG")}));
        // Qt hands over the first file's contents only: the picture is item 1.
        data.setData(fileContentsFormat, PngBytes(ExchangeDoc::Picture(4, 4, 0xff0000ff)));
        data.setUrls(Urls({red}));
        data.setImageData(ExchangeDoc::Picture(9, 9, 0xff00ff00));

        // The result is a single layer from the file list, so neither the described files nor the
        // bitmap add anything here.
        std::vector<LayerPtr> layers;
        QVERIFY(ImportData(data, d.doc.cacheMan, &layers));
        QCOMPARE(layers.size(), size_t(1));
        QCOMPARE(layers[0]->GetDisplayName(), QStringLiteral("red.png"));

        QMimeData onlyBitmap;
        // With no other source, the bitmap becomes one layer with the default name and the
        // bitmap's own size.
        onlyBitmap.setImageData(ExchangeDoc::Picture(9, 8, 0xff00ff00));
        layers.clear();
        QVERIFY(ImportData(onlyBitmap, d.doc.cacheMan, &layers));
        QCOMPARE(layers[0]->GetDisplayName(), QStringLiteral("貼り付けた画像"));
        QCOMPARE(QSize(layers[0]->width, layers[0]->height), QSize(9, 8));
    }

    void virtualFiles() {
        ExchangeDoc d;
        QMimeData data;
        data.setData(fileGroupDescriptorFormat, Descriptor({QStringLiteral("写真.png")}));
        data.setData(fileContentsFormat, PngBytes(ExchangeDoc::Picture(4, 5, 0xff0000ff)));
        // With a null cache manager and output the call still reports that the data can be
        // imported, without making layers.
        QVERIFY(ImportData(data, nullptr, nullptr));
        std::vector<LayerPtr> layers;
        QVERIFY(ImportData(data, d.doc.cacheMan, &layers));
        QCOMPARE(layers.size(), size_t(1));
        QCOMPARE(layers[0]->GetDisplayName(), QStringLiteral("写真.png"));
        QCOMPARE(QSize(layers[0]->width, layers[0]->height), QSize(4, 5));
    }

    void fileListSkipsOtherFiles() {
        ExchangeDoc d;
        QStringList paths;
        for (const char* name : {"a.png", "b.JPG", "c.bmp"})
            paths << d.WritePicture(name, ExchangeDoc::Picture(2, 2, 0xff808080));
        // A never-written text file goes among the pictures and a missing picture goes at the end.
        // Only the three written pictures come back, in list order, whatever the case of their
        // extensions.
        paths.insert(1, d.tmp.filePath(QStringLiteral("readme.txt")));
        paths << d.tmp.filePath(QStringLiteral("missing.png"));
        QMimeData data;
        data.setUrls(Urls(paths));
        std::vector<LayerPtr> layers;
        QVERIFY(ImportData(data, d.doc.cacheMan, &layers));
        QStringList names;
        for (const LayerPtr& layer : layers)
            names << layer->GetDisplayName();
        QCOMPARE(names, (QStringList{"a.png", "b.JPG", "c.bmp"}));
    }

    void browserLink() {
        ExchangeDoc d;
        const QString path = d.WritePicture("linked.png", ExchangeDoc::Picture(6, 1, 0xff123456));
        // The browser link format holds the URL, a newline and a title as UTF-16 bytes; the layer
        // is named after the file, not the title.
        const QString link = QUrl::fromLocalFile(path).toString() + QStringLiteral("\nlinked");
        QMimeData data;
        data.setData(mozUrlFormat,
                     QByteArray(reinterpret_cast<const char*>(link.utf16()), link.size() * 2));
        std::vector<LayerPtr> layers;
        QVERIFY(ImportData(data, d.doc.cacheMan, &layers));
        QCOMPARE(layers.front()->GetDisplayName(), QStringLiteral("linked.png"));
    }

    void canPaste_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("can");
        QTest::newRow("internal layers") << internalClipboardFormat << true;
        QTest::newRow("layers") << layerClipboardFormat << true;
        QTest::newRow("virtual files") << fileGroupDescriptorFormat << true;
        QTest::newRow("file list") << "text/uri-list" << true;
        QTest::newRow("device-independent bitmap") << dibFormat << true;
        QTest::newRow("png") << "image/png" << true;
        QTest::newRow("qt image") << "application/x-qt-image" << true;
        QTest::newRow("text") << "text/plain" << false;
        QTest::newRow("html") << "text/html" << false;
    }

    void canPaste() {
        QFETCH(QString, format);
        QFETCH(bool, can);
        QMimeData data;
        data.setData(format, "x"); // contents are not examined
        QCOMPARE(CanPaste(&data), can);
        // No clipboard data at all cannot be pasted.
        QVERIFY(!CanPaste(nullptr));
    }

    // Layers copied in the same instance come back through the internal block,
    // each with a fresh picture file; another instance takes the self-contained one.
    void pasteOwnLayers() {
        ExchangeDoc d;
        // The image starts at (8, 9) as layer 1, above the canvas.
        const ImageLayerPtr image = d.AddImage(8, 9, ExchangeDoc::Picture(3, 3, 0xffaa0000));
        d.Select({1});
        QMimeData data;
        // Both blocks are offered, as a copy would offer them; only the first is written with the
        // flag set.
        data.setData(internalClipboardFormat, WriteLayerBlock(*d.doc.Current(), true));
        data.setData(layerClipboardFormat, WriteLayerBlock(*d.doc.Current(), false));
        const int steps = d.Steps();
        QVERIFY(Paste(d.doc, nullptr, data));
        // The paste is one undo step, and the selection moves to the new layer at index 2.
        QCOMPARE(d.Steps(), steps + 1);
        const CKLayerList& list = *d.doc.Current();
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.selection, std::vector<uint32_t>{2});
        const auto pasted = ImageAt(list, 2);
        // A different image key means the paste made its own picture file instead of sharing the
        // original's.
        QVERIFY(pasted->imageKey.compare(image->imageKey, Qt::CaseInsensitive) != 0);
        // Pasted with no point given, the layer lands at the origin rather than at (8, 9).
        QCOMPARE(QPoint(pasted->x, pasted->y), QPoint(0, 0));

        ExchangeDoc other;
        // A second document also gets one new layer, and its picture can be read from that
        // document's own cache.
        QVERIFY(Paste(other.doc, nullptr, data, {}));
        QCOMPARE(other.doc.Current()->Count(), 2);
        QVERIFY(other.doc.cacheMan->GetImage(ImageAt(*other.doc.Current(), 1)->imageKey));

        // Pasted at a point, the block goes toward it inside the same step.
        QVERIFY(Paste(d.doc, nullptr, data, QPoint(21, 31)));
        // Only one more step: the move is part of the paste's step.
        QCOMPARE(d.Steps(), steps + 2);
        const auto placed = ImageAt(*d.doc.Current(), 3);
        // The 3 × 3 block at the origin has centre (1, 1), so the point (21, 31) moves it by (20,
        // 30).
        QCOMPARE(QPoint(placed->x, placed->y), QPoint(20, 30));
    }

    // A pasted block keeps the stacking order its layers had, in whatever
    // order they were selected, through either block.
    void pasteKeepsTheStackingOrder_data() {
        QTest::addColumn<QList<uint32_t>>("selection");
        QTest::addColumn<QString>("format");
        for (const QString& format : {internalClipboardFormat, layerClipboardFormat}) {
            // Used only to tell the row names apart.
            const QByteArray block = format == internalClipboardFormat ? "internal" : "self";
            QTest::addRow("back to front, %s", block.constData())
                << QList<uint32_t>{0, 1, 2, 3} << format;
            QTest::addRow("front to back, %s", block.constData())
                << QList<uint32_t>{3, 2, 1} << format;
            QTest::addRow("shuffled, %s", block.constData()) << QList<uint32_t>{2, 3, 1} << format;
        }
    }
    void pasteKeepsTheStackingOrder() {
        QFETCH(QList<uint32_t>, selection);
        QFETCH(QString, format);
        ExchangeDoc d;
        d.AddFill(0, 0, 2, 2, "A");
        d.AddFill(1, 1, 2, 2, "B");
        d.AddFill(2, 2, 2, 2, "C");
        // Rows select the canvas too, or list the layers front to back, or shuffled.
        d.Select({selection.begin(), selection.end()});
        QMimeData data;
        data.setData(format, WriteLayerBlock(*d.doc.Current(), format == internalClipboardFormat));
        QVERIFY(Paste(d.doc, nullptr, data, {}));
        // The canvas is never duplicated, and A, B, C come back in their stacking order whatever
        // the selection order.
        QCOMPARE(Names(*d.doc.Current()), QStringLiteral("キャンバス,A,B,C,A,B,C"));
        // The new layers end up selected, front first.
        QCOMPARE(d.doc.Current()->selection, (std::vector<uint32_t>{6, 5, 4}));
    }

    void pasteOnlyCanvasReplacesIt() {
        ExchangeDoc source;
        // Only the source canvas, given a colour of its own, is copied.
        source.doc.Current()->Canvas()->color = 0xff00ff00;
        source.Select({0});
        QMimeData data;
        data.setData(layerClipboardFormat, WriteLayerBlock(*source.doc.Current(), false));

        ExchangeDoc target;
        target.AddFill(1, 1, 2, 2, "A");
        const int steps = target.Steps();
        // Pasting a canvas alone replaces the target's canvas colour in one step and adds no
        // layer.
        QVERIFY(Paste(target.doc, nullptr, data, {}));
        QCOMPARE(target.Steps(), steps + 1);
        QCOMPARE(Names(*target.doc.Current()), QStringLiteral("キャンバス,A"));
        QCOMPARE(target.doc.Current()->Canvas()->color, 0xff00ff00u);
    }

    void nothingToPaste() {
        ExchangeDoc d;
        QMimeData data;
        data.setText(QStringLiteral("words"));
        // Plain text and a damaged layer block give nothing to paste, and no step is recorded.
        data.setData(layerClipboardFormat, "damaged");
        const int steps = d.Steps();
        QVERIFY(!Paste(d.doc, nullptr, data, {}));
        QCOMPARE(d.Steps(), steps);
    }

    // The block moves right and down towards the point, never left or up.
    void moveBlockToward_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QPoint>("moved"); // the block's new top-left
        // The block is (0, 0, 10, 20): its centre is (5, 10).
        QTest::newRow("right and down") << QPoint(105, 60) << QPoint(100, 50);
        // (2, 60) would move x by −3, which is dropped; y still moves by 50.
        QTest::newRow("left stays") << QPoint(2, 60) << QPoint(0, 50);
        // (50, 3): x moves by 45, and y's −7 is dropped.
        QTest::newRow("up stays") << QPoint(50, 3) << QPoint(45, 0);
        QTest::newRow("on the centre") << QPoint(5, 10) << QPoint(0, 0);
    }

    void moveBlockToward() {
        QFETCH(QPoint, point);
        QFETCH(QPoint, moved);
        ExchangeDoc d;
        d.AddFill(300, 300, 5, 5, "old");
        d.AddFill(0, 0, 10, 20, "block");
        d.Select({2});
        MoveBlockToward(*d.doc.Current(), point);
        const CKLayer& block = *d.doc.Current()->layers[2];
        QCOMPARE(QPoint(block.x, block.y), moved);
        // The unselected layer stays where it was.
        QCOMPARE(d.doc.Current()->layers[1]->x, 300);
    }

    // With the block the only layer besides the canvas, even a far point leaves it at the origin.
    void blockAloneStays() {
        ExchangeDoc d;
        d.AddFill(0, 0, 10, 20, "block");
        d.Select({1});
        MoveBlockToward(*d.doc.Current(), QPoint(500, 500));
        QCOMPARE(d.doc.Current()->layers[1]->x, 0);
    }

    void classifyDrop_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("layersAllowed");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("effect");
        QTest::newRow("layers on the list") << "layers" << true << false << 1 << int(DropMove);
        QTest::newRow("layers on the list, Ctrl") << "layers" << true << true << 1 << int(DropCopy);
        QTest::newRow("layers on the canvas") << "layers" << false << false << 0 << int(DropNone);
        QTest::newRow("pictures") << "pictures" << false << false << 2 << int(DropCopy);
        // The project name ends in capitals, so the extension is matched without regard to case.
        QTest::newRow("one project, capitals") << "project" << false << false << 3 << int(DropCopy);
        // A project together with a picture is handled as pictures; two projects are refused.
        QTest::newRow("project and a picture") << "mixed" << false << false << 2 << int(DropCopy);
        QTest::newRow("two projects") << "projects" << false << false << 0 << int(DropNone);
        QTest::newRow("text") << "text" << true << false << 0 << int(DropNone);
    }

    void classifyDrop() {
        QFETCH(QString, content);
        QFETCH(bool, layersAllowed);
        QFETCH(bool, ctrl);
        QFETCH(int, kind);
        QFETCH(int, effect);
        ExchangeDoc d;
        QMimeData data;
        const QString project = d.tmp.filePath(QStringLiteral("stack.PNG.OVRELAPROJ"));
        const QString picture = d.tmp.filePath(QStringLiteral("a.png"));
        if (content == u"layers")
            data.setData(layerClipboardFormat, "x");
        else if (content == u"pictures")
            data.setUrls(Urls({picture}));
        else if (content == u"project")
            data.setUrls(Urls({project}));
        else if (content == u"mixed")
            data.setUrls(Urls({project, picture}));
        else if (content == u"projects")
            data.setUrls(Urls({project, project}));
        else
            data.setText(QStringLiteral("x"));
        // The last argument marks a right-button drag, which the drop state records.
        QCOMPARE(ClassifyDrop(d.doc, data, layersAllowed, ctrl, true), effect);
        QCOMPARE(d.doc.drop.kind, kind);
        // The drop state keeps the project path only for the single-project case.
        QCOMPARE(d.doc.drop.projectPath, kind == 3 ? project : QString());
        QVERIFY(d.doc.drop.rightButtonDrag);
    }

    void dropPicturesAndProject() {
        ExchangeDoc d;
        d.AddFill(0, 0, 5, 5, "A");
        QMimeData pictures;
        pictures.setUrls(Urls({d.WritePicture("p.png", ExchangeDoc::Picture(2, 2, 0xff00ff00)),
                               d.WritePicture("q.png", ExchangeDoc::Picture(2, 2, 0xff0000ff)),
                               d.tmp.filePath(QStringLiteral("t.txt"))}));
        ClassifyDrop(d.doc, pictures, false, false, false);
        DropActions actions;
        // The dropped 2 × 2 block has centre (1, 1), so placeAt (12, 2) moves it to (11, 1).
        actions.placeAt = QPoint(12, 2);
        const int steps = d.Steps();
        QCOMPARE(PerformDrop(d.doc, nullptr, pictures, DropCopy, 2, 2, actions), int(DropCopy));
        QCOMPARE(d.Steps(), steps + 1);
        // The canvas, A and the two pictures.
        QCOMPARE(d.doc.Current()->Count(), 4);
        // The dropped block (2 x 2 at the origin) went right toward the point.
        QCOMPARE(QPoint(d.doc.Current()->layers[2]->x, d.doc.Current()->layers[2]->y),
                 QPoint(11, 1));

        QMimeData project;
        project.setUrls(Urls({d.tmp.filePath(QStringLiteral("x.ovrelaproj"))}));
        // A right-button drag of a single project file.
        ClassifyDrop(d.doc, project, false, false, true);
        QStringList opened;
        actions.openProject = [&](const QString& path) { opened << path; };
        QList<bool> asked;
        actions.askEffect = [&](bool moveAllowed) {
            asked << moveAllowed;
            return int(DropCopy);
        };
        // The callback is asked with moves not allowed and answers copy. The project is then
        // opened instead of adding layers, so the drop reports no effect and no step is added.
        QCOMPARE(PerformDrop(d.doc, nullptr, project, DropCopy, 4, 4, actions), int(DropNone));
        QCOMPARE(opened, QStringList{d.tmp.filePath(QStringLiteral("x.ovrelaproj"))});
        QCOMPARE(asked, QList<bool>{false});
        QCOMPARE(d.Steps(), steps + 1);
    }

    void brokenPicturesDropNothing() {
        ExchangeDoc d;
        QFile broken(d.tmp.filePath(QStringLiteral("broken.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        QMimeData data;
        data.setUrls(Urls({broken.fileName()}));
        // Classification goes by the names, so a broken picture is still offered as a copy.
        QCOMPARE(ClassifyDrop(d.doc, data, false, false, false), int(DropCopy));
        const int steps = d.Steps();
        // Performing the drop finds no picture, adds no step and reports no effect.
        QCOMPARE(PerformDrop(d.doc, nullptr, data, DropCopy, 1, 1, {}), int(DropNone));
        QCOMPARE(d.Steps(), steps);
    }

    // Layers dragged within the list move there, keeping their order; with
    // Ctrl they are duplicated.
    void dropOwnLayers_data() {
        QTest::addColumn<int>("effect");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("names");
        // Layers A to D sit at 1 to 4, and A and C are selected; a move to target 4 puts them, in
        // order, just below D.
        QTest::newRow("move below D") << int(DropMove) << 4 << "キャンバス,B,A,C,D";
        QTest::newRow("move to the back") << int(DropMove) << 1 << "キャンバス,A,C,B,D";
        QTest::newRow("move to the front") << int(DropMove) << 5 << "キャンバス,B,D,A,C";
        // Copying to target 4 inserts duplicates of A and C below D and keeps the originals.
        QTest::newRow("copy") << int(DropCopy) << 4 << "キャンバス,A,B,C,A,C,D";
    }

    void dropOwnLayers() {
        QFETCH(int, effect);
        QFETCH(int, target);
        QFETCH(QString, names);
        ExchangeDoc d;
        for (const char* name : {"A", "B", "C", "D"})
            d.AddFill(0, 0, 1, 1, QString::fromLatin1(name));
        d.Select({1, 3});
        QMimeData data;
        data.setData(internalClipboardFormat, WriteLayerBlock(*d.doc.Current(), true));
        ClassifyDrop(d.doc, data, true, effect == DropCopy, false);
        const int steps = d.Steps();
        QCOMPARE(PerformDrop(d.doc, nullptr, data, effect, target, target, {}), effect);
        QCOMPARE(d.Steps(), steps + 1);
        QCOMPARE(Names(*d.doc.Current()), names);
    }

    void rightDragAsksAndCancels() {
        ExchangeDoc d;
        d.AddFill(0, 0, 1, 1, "A");
        d.Select({1});
        QMimeData data;
        data.setData(internalClipboardFormat, WriteLayerBlock(*d.doc.Current(), true));
        // A right-button drag of the document's own layers.
        ClassifyDrop(d.doc, data, true, false, true);
        DropActions actions;
        QList<bool> asked;
        actions.askEffect = [&](bool moveAllowed) {
            asked << moveAllowed;
            return int(DropNone);
        };
        const int steps = d.Steps();
        QCOMPARE(PerformDrop(d.doc, nullptr, data, DropMove, 1, 1, actions), int(DropNone));
        // The callback is told a move is allowed; answering none cancels the drop with no step.
        QCOMPARE(asked, QList<bool>{true});
        QCOMPARE(d.Steps(), steps);
    }
};

VITRELLE_TEST(TestImport);
#include "tst_Import.moc"
