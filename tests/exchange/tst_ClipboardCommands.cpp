#include "ExchangeFixtures.h"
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

        // The bitmap shows the transparent parts white.
        const QImage bitmap = qvariant_cast<QImage>(data.imageData());
        QCOMPARE(bitmap.size(), QSize(6, 3));
        QCOMPARE(bitmap.pixel(5, 0), qRgb(255, 255, 255));
        QVERIFY(qGray(bitmap.pixel(0, 0)) < 255);
        QImage png;
        QVERIFY(png.loadFromData(data.data(QStringLiteral("image/png")), "png"));
        QCOMPARE(png.convertToFormat(QImage::Format_RGB32),
                 bitmap.convertToFormat(QImage::Format_RGB32));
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
