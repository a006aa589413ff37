#include "exchange/LayerMimeData.h"

#include "exchange/ClipboardExport.h"
#include "exchange/ClipboardFormats.h"
#include "exchange/LayerBlock.h"
#include "imaging/FastPng.h"
#include "model/KLayerList.h"

#include <QImage>
#include <QUrl>

namespace {

const QString uriListFormat = QStringLiteral("text/uri-list");
const QString pngFormat = QStringLiteral("image/png");
const QString qtImageFormat = QStringLiteral("application/x-qt-image");

} // namespace

CLayerMimeData::CLayerMimeData(std::shared_ptr<CCacheMan> cacheMan,
                               std::shared_ptr<CKLayerList> snapshot, bool imageOnly)
    : cacheMan(std::move(cacheMan)), snapshot(std::move(snapshot)), imageOnly(imageOnly) {
    if (!imageOnly)
        setData(internalClipboardFormat, WriteLayerBlock(*this->snapshot, true));
}

QStringList CLayerMimeData::formats() const {
    QStringList offered;
    if (!imageOnly)
        offered << internalClipboardFormat << layerClipboardFormat;
    offered << uriListFormat << pngFormat << qtImageFormat;
    return offered;
}

bool CLayerMimeData::hasFormat(const QString& mimeType) const {
    return formats().contains(mimeType);
}

QVariant CLayerMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType == layerClipboardFormat && !imageOnly)
        return SelfContainedBlock();
    if (mimeType == uriListFormat) {
        const QList<QUrl>& urls = FileList();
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
    if (mimeType == qtImageFormat)
        return Bitmap().isNull() ? QVariant() : QVariant(Bitmap());
    if (mimeType == pngFormat)
        return PngBytes();
    return QMimeData::retrieveData(mimeType, type);
}

const QByteArray& CLayerMimeData::SelfContainedBlock() const {
    if (!selfContained)
        selfContained = WriteLayerBlock(*snapshot, false);
    return *selfContained;
}

const QList<QUrl>& CLayerMimeData::FileList() const {
    if (!fileList) {
        const std::optional<QString> path = WriteExportFile(CopiedArea());
        fileList = path ? QList<QUrl>{QUrl::fromLocalFile(*path)} : QList<QUrl>{};
    }
    return *fileList;
}

const QImage& CLayerMimeData::CopiedArea() const {
    if (!area)
        area = RenderCopiedArea(snapshot, cacheMan);
    return *area;
}

const QByteArray& CLayerMimeData::PngBytes() const {
    if (!png)
        png = Bitmap().isNull() ? QByteArray() : EncodeFastPng(Bitmap());
    return *png;
}

const QImage& CLayerMimeData::Bitmap() const {
    if (!bitmap)
        bitmap = OnWhite(CopiedArea());
    return *bitmap;
}

QMimeData* CLayerMimeData::RenderAll() const {
    auto* all = new QMimeData;
    if (!imageOnly)
        all->setData(layerClipboardFormat, SelfContainedBlock());
    if (!FileList().isEmpty())
        all->setUrls(FileList());
    if (!Bitmap().isNull())
        all->setImageData(Bitmap());
    return all;
}
