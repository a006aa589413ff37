#include "ExchangeFixtures.h"
#include "common/ScopedPixelCeiling.h"
#include "common/TestRegistry.h"
#include "exchange/ClipboardCommands.h"
#include "exchange/ClipboardExport.h"
#include "exchange/ClipboardFormats.h"
#include "exchange/ExportFolder.h"
#include "exchange/LayerBlock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>

using namespace fixtures;

namespace {

QImage PictureOfFileList(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    return urls.size() == 1 ? QImage(urls.first().toLocalFile()) : QImage();
}

} // namespace

// The clipboard of the offscreen platform lives in this process, which is
// enough to see what a copy offers; other programs are tried under X in the
// window tests.
class TestClipboardCommands : public QObject {
    Q_OBJECT

    QClipboard& Clipboard() { return *QGuiApplication::clipboard(); }

private Q_SLOTS:
    void init() { Clipboard().clear(); }

    void copyNeedsASelection() {
        ExchangeDoc d;
        d.AddFill(0, 0, 2, 2, "A");
        d.Select({});
        QVERIFY(!CopyLayers(d.doc, Clipboard()));
        const QMimeData* data = Clipboard().mimeData();
        QVERIFY(!data || !data->hasFormat(internalClipboardFormat));
    }

    void copyOffersEveryFormat() {
        ExchangeDoc d;
        d.AddFill(10, 20, 4, 2, "A"); // half-transparent black
        d.AddFill(12, 21, 4, 2, "B");
        d.Select({1, 2});
        QVERIFY(CopyLayers(d.doc, Clipboard()));
        const QMimeData& data = *Clipboard().mimeData();
        for (const QString& format : {internalClipboardFormat, layerClipboardFormat,
                                      QStringLiteral("text/uri-list"), QStringLiteral("image/png")})
            QVERIFY2(data.hasFormat(format), qPrintable(format));

        const auto layers = ReadLayerBlock(data.data(layerClipboardFormat), d.doc.cacheMan, false);
        QVERIFY(layers && layers->size() == 2);

        // The file keeps transparency over the union of the boxes (10, 20, 6, 3).
        const QImage file = PictureOfFileList(data);
        QCOMPARE(file.size(), QSize(6, 3));
        QCOMPARE(qAlpha(file.pixel(5, 0)), 0);
        QVERIFY(qAlpha(file.pixel(0, 0)) > 0);
        const QString path = data.urls().first().toLocalFile();
        QVERIFY(IsExportFileName(QFileInfo(path).fileName()));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(*ExportFolder()).absoluteFilePath());

        // The bitmaps show the transparent parts white; PNG keeps them, as
        // the file does.
        const QImage bitmap = qvariant_cast<QImage>(data.imageData());
        QCOMPARE(bitmap.size(), QSize(6, 3));
        QCOMPARE(bitmap.pixel(5, 0), qRgb(255, 255, 255));
        QVERIFY(qGray(bitmap.pixel(0, 0)) < 255);
        QImage bmp;
        QVERIFY(bmp.loadFromData(data.data(QStringLiteral("image/bmp")), "bmp"));
        QCOMPARE(bmp.convertToFormat(QImage::Format_RGB32),
                 bitmap.convertToFormat(QImage::Format_RGB32));
        QImage png;
        QVERIFY(png.loadFromData(data.data(QStringLiteral("image/png")), "png"));
        QCOMPARE(png.convertToFormat(QImage::Format_ARGB32),
                 file.convertToFormat(QImage::Format_ARGB32));
    }

    // No picture of the copied area is made past the pixel memory ceiling: a
    // copy offers the layers alone, a copy of the composite is refused with
    // the program's message and leaves the clipboard as it was, and nothing
    // of that size is made when the program ends either.
    void picturesPastTheCeilingAreNeverMade() {
        const ScopedPixelCeiling ceiling(4 * 1000 * 1000);
        ExchangeDoc d;
        d.AddFill(0, 0, 1000, 1001, "A"); // one row past the ceiling
        d.Select({1});
        QVERIFY(CopyLayers(d.doc, Clipboard()));
        const QStringList offered = Clipboard().mimeData()->formats();
        QCOMPARE(offered, (QStringList{internalClipboardFormat, layerClipboardFormat}));
        QVERIFY(Clipboard().mimeData()->data(QStringLiteral("image/png")).isEmpty());

        QVERIFY(!CopyComposite(d.doc, Clipboard()));
        QCOMPARE(d.prompt.messages, QStringList{QStringLiteral("保存用の画像を作成できません。")});
        QCOMPARE(Clipboard().mimeData()->formats(), offered);

        RenderClipboardAtExit(Clipboard());
        QVERIFY(Clipboard().mimeData()->hasFormat(layerClipboardFormat));
        QVERIFY(!Clipboard().mimeData()->hasUrls());
        QVERIFY(!Clipboard().mimeData()->hasImage());
    }

    // At the ceiling exactly every picture is still offered.
    void picturesAtTheCeilingAreMade() {
        const ScopedPixelCeiling ceiling(4 * 1000 * 1000);
        ExchangeDoc d;
        d.AddFill(0, 0, 1000, 1000, "A");
        QVERIFY(CopyComposite(d.doc, Clipboard()));
        QVERIFY(d.prompt.messages.isEmpty());
        QCOMPARE(PictureOfFileList(*Clipboard().mimeData()).size(), QSize(1000, 1000));
    }

    // With the canvas selected the pictures cover the whole canvas.
    void copyWithCanvasCoversIt() {
        ExchangeDoc d;
        d.AddFill(10, 20, 4, 2, "A");
        d.Select({0, 1});
        QVERIFY(CopyLayers(d.doc, Clipboard()));
        QCOMPARE(PictureOfFileList(*Clipboard().mimeData()).size(),
                 d.doc.Current()->GetCanvasSize());
    }

    void copyCompositeOffersPicturesOnly() {
        ExchangeDoc d;
        d.AddFill(10, 20, 4, 2, "A");
        d.Select({1});
        CopyComposite(d.doc, Clipboard());
        const QMimeData& data = *Clipboard().mimeData();
        QVERIFY(!data.hasFormat(internalClipboardFormat));
        QVERIFY(!data.hasFormat(layerClipboardFormat));
        QCOMPARE(PictureOfFileList(data).size(), d.doc.Current()->GetCanvasSize());
        QCOMPARE(d.doc.Current()->selection, std::vector<uint32_t>{1});
    }

    void cutDeletesAfterCopying() {
        ExchangeDoc d;
        d.AddFill(1, 1, 4, 2, "A");
        d.AddFill(2, 2, 4, 2, "B");
        d.Select({0});
        const int steps = d.Steps();
        QVERIFY(!CutLayers(d.doc, nullptr, Clipboard())); // the canvas alone is never cut
        QCOMPARE(d.Steps(), steps);
        d.Select({0, 2});
        QVERIFY(CutLayers(d.doc, nullptr, Clipboard()));
        QCOMPARE(Names(*d.doc.Current()), QStringLiteral("キャンバス,A"));
        QCOMPARE(d.Steps(), steps + 1);
        QVERIFY(Clipboard().mimeData()->hasFormat(internalClipboardFormat));
    }

    // What stays on the clipboard after the program: the layers other instances
    // read and the pictures, but not the internal block.
    void renderedAtExit() {
        ExchangeDoc d;
        d.AddFill(1, 1, 4, 2, "A");
        d.Select({1});
        QVERIFY(CopyLayers(d.doc, Clipboard()));
        RenderClipboardAtExit(Clipboard());
        const QMimeData& data = *Clipboard().mimeData();
        QVERIFY(!data.hasFormat(internalClipboardFormat));
        QVERIFY(data.hasFormat(layerClipboardFormat));
        QVERIFY(data.hasUrls());
        QVERIFY(data.hasImage());
        QImage png;
        QVERIFY(png.loadFromData(data.data(QStringLiteral("image/png")), "png"));
        QCOMPARE(qAlpha(png.pixel(0, 0)), 0x80); // half-transparent black, kept

        CopyComposite(d.doc, Clipboard());
        RenderClipboardAtExit(Clipboard());
        QVERIFY(!Clipboard().mimeData()->hasFormat(layerClipboardFormat));
        QVERIFY(Clipboard().mimeData()->hasUrls());
    }

    void exportFileName() {
        const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
        QCOMPARE(ExportFileName(time), QStringLiteral("ovrela_0304050607089.png"));
        QVERIFY(IsExportFileName(ExportFileName(time)));
    }
};

VITRELLE_TEST(TestClipboardCommands);
#include "tst_ClipboardCommands.moc"
