/*
 * Offers a snapshot of copied or dragged layers to the clipboard and to drag and drop in several
 * formats, and builds each costly format only when a program asks for it. The constructor writes
 * the internal block at once and decides, once, whether pictures are offered. formats() lists what
 * the contents allow, and retrieveData() sends each format to a getter that builds it lazily. The
 * getters form two chains from one rendered area: area to PNG bytes to a temporary file's URL, and
 * area to a bitmap on white to BMP bytes. Each result is cached in a mutable optional, and
 * RenderAll() forces every lasting format into a plain QMimeData.
 */
#include "exchange/LayerMimeData.h"

#include "exchange/ClipboardExport.h"
#include "exchange/ClipboardFormats.h"
#include "exchange/LayerBlock.h"
#include "model/KLayerList.h"

#include <QImage>
#include <QUrl>

namespace {

const QString uriListFormat = QStringLiteral("text/uri-list");
const QString pngFormat = QStringLiteral("image/png");
const QString bmpFormat = QStringLiteral("image/bmp");
const QString qtImageFormat = QStringLiteral("application/x-qt-image");

} // namespace

// snapshot must not be null, because the constructor dereferences it at once.
CLayerMimeData::CLayerMimeData(std::shared_ptr<CCacheMan> cacheMan,
                               std::shared_ptr<CKLayerList> snapshot, Contents contents)
    : cacheMan(std::move(cacheMan)), snapshot(std::move(snapshot)), contents(contents) {
    // The internal block is stored through setData, so it reaches the caller later through the
    // base class's retrieveData. It is written with true, unlike SelfContainedBlock, which passes
    // false.
    if (contents != PicturesOnly)
        setData(internalClipboardFormat, WriteLayerBlock(*this->snapshot, true));
    // This is decided once. A LayersOnly drag never offers pictures, and a copy whose area does
    // not fit offers none of the picture formats.
    picturesOffered = contents != LayersOnly && CopiedAreaFits(*this->snapshot);
}

QStringList CLayerMimeData::formats() const {
    QStringList offered;
    if (contents != PicturesOnly)
        offered << internalClipboardFormat << layerClipboardFormat;
    // Only a drag offers the move confirmation, so a copy is never taken as a move.
    if (contents == LayersOnly)
        offered << moveConfirmationFormat;
    // PNG keeps the transparency; the bitmap formats show it white.
    if (picturesOffered)
        offered << uriListFormat << pngFormat << bmpFormat << qtImageFormat;
    return offered;
}

bool CLayerMimeData::hasFormat(const QString& mimeType) const {
    return formats().contains(mimeType);
}

// A format that is not in formats() yields an empty QVariant even if setData stored it. The
// internal block falls through every test to the base class at the end.
QVariant CLayerMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (!hasFormat(mimeType))
        return {};
    if (mimeType == layerClipboardFormat)
        return SelfContainedBlock();
    if (mimeType == moveConfirmationFormat)
        return ConfirmMove();
    if (mimeType == uriListFormat) {
        const QList<QUrl>& urls = FileList();
        // A caller asking for bytes gets the text/uri-list form, with each encoded URL followed by
        // CRLF. Any other type gets a QVariantList of QUrl. A failed export gives an empty list
        // either way.
        if (type.id() == QMetaType::QByteArray) {
            QByteArray text;
            for (const QUrl& url : urls)
                text += url.toEncoded() + "\r\n";
            return text;
        }
        QVariantList list; // what QMimeData::urls() asks for
        for (const QUrl& url : urls)
            list << url;
        return list;
    }
    // A null bitmap is answered as no data, not as a null QImage.
    if (mimeType == qtImageFormat)
        return Bitmap().isNull() ? QVariant() : QVariant(Bitmap());
    if (mimeType == pngFormat)
        return PngBytes();
    if (mimeType == bmpFormat)
        return BmpBytes();
    return QMimeData::retrieveData(mimeType, type);
}

// Every request answers "1", but the callback runs only on the first request made while it is set.
// A request made before onTakenAsMove is assigned marks nothing, so a later request can still fire
// it.
QByteArray CLayerMimeData::ConfirmMove() const {
    if (!moveConfirmed && onTakenAsMove) {
        moveConfirmed = true;
        onTakenAsMove();
    }
    return QByteArrayLiteral("1");
}

const QByteArray& CLayerMimeData::SelfContainedBlock() const {
    if (!selfContained)
        selfContained = WriteLayerBlock(*snapshot, false);
    return *selfContained;
}

// The file holds the PNG bytes. A failed write caches an empty list, so the write is not tried
// again.
const QList<QUrl>& CLayerMimeData::FileList() const {
    if (!fileList) {
        const std::optional<QString> path = WriteExportFile(PngBytes());
        fileList = path ? QList<QUrl>{QUrl::fromLocalFile(*path)} : QList<QUrl>{};
    }
    return *fileList;
}

// This is the root of both picture chains. When pictures are not offered it caches a null image,
// so the PNG, the bitmap and the file are derived from it without any rendering.
const QImage& CLayerMimeData::CopiedArea() const {
    if (!area)
        area = picturesOffered ? RenderCopiedArea(snapshot, cacheMan) : QImage();
    return *area;
}

const QByteArray& CLayerMimeData::PngBytes() const {
    if (!png)
        png = EncodeAreaPng(CopiedArea());
    return *png;
}

const QImage& CLayerMimeData::Bitmap() const {
    if (!bitmap)
        bitmap = OnWhite(CopiedArea());
    return *bitmap;
}

const QByteArray& CLayerMimeData::BmpBytes() const {
    if (!bmp)
        bmp = EncodeBmp(Bitmap());
    return *bmp;
}

// The returned object is new and has no parent, so the caller takes it over. It holds the
// self-contained block, never the internal block or the move confirmation, and it leaves out any
// picture format that came out empty.
QMimeData* CLayerMimeData::RenderAll() const {
    auto* all = new QMimeData;
    if (contents != PicturesOnly)
        all->setData(layerClipboardFormat, SelfContainedBlock());
    if (!picturesOffered)
        return all;
    if (!FileList().isEmpty())
        all->setUrls(FileList());
    if (!PngBytes().isEmpty())
        all->setData(pngFormat, PngBytes());
    if (!BmpBytes().isEmpty())
        all->setData(bmpFormat, BmpBytes());
    if (!Bitmap().isNull())
        all->setImageData(Bitmap());
    return all;
}
