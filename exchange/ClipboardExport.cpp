/*
 * Makes the pictures a copy offers other programs. The area comes from GetRenderBounds,
 * RenderCopiedArea draws the list into a transparent image of that size, and the image goes on to
 * EncodeAreaPng and WriteExportFile, or through OnWhite to EncodeBmp. Each step returns an empty
 * result for empty input, so one failure carries through the rest of the chain.
 */
#include "exchange/ClipboardExport.h"

#include "exchange/ExportFolder.h"
#include "imaging/FastPng.h"
#include "imaging/MemoryCeiling.h"
#include "imaging/PathNames.h"
#include "imaging/RasterTarget.h"
#include "model/KLayerList.h"
#include "render/Compositor.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

QRect CopiedAreaOf(CKLayerList& list) {
    return GetRenderBounds(list);
}

bool CopiedAreaFits(CKLayerList& list) {
    return FitsPixelMemory(CopiedAreaOf(list).size());
}

QImage RenderCopiedArea(const std::shared_ptr<CKLayerList>& list,
                        const std::shared_ptr<CCacheMan>& cacheMan) {
    const QRect area = CopiedAreaOf(*list);
    // Checked before the image is allocated.
    if (area.isEmpty() || !FitsPixelMemory(area.size()))
        return {};
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    // A failed allocation gives a null image.
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    CRasterTarget target(image);
    // Shifts the area's corner to the origin: a layer at (100, 50) with the area at (100, 50)
    // lands at (0, 0).
    target.TranslateWorld(-area.x(), -area.y());
    // Other programs get the area whole or nothing at all.
    if (!DrawLayers(target, cacheMan, nullptr, list))
        return {};
    return image;
}

QByteArray EncodeAreaPng(const QImage& area) {
    if (area.isNull())
        return {};
    // The writer takes straight alpha; the copy is converted a band at a time
    // by Qt only when it is premultiplied.
    return EncodeFastPng(area.convertToFormat(QImage::Format_ARGB32));
}

std::optional<QString> WriteExportFile(const QByteArray& png) {
    const std::optional<QString> folder = ExportFolder();
    // mkpath creates the folder, with any missing parents.
    if (png.isEmpty() || !folder || !QDir().mkpath(*folder))
        return std::nullopt;
    const QString path = JoinPath(*folder, ExportFileName(QDateTime::currentDateTime()));
    QSaveFile file(path);
    // QSaveFile only replaces the file on commit; a short write counts as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        return std::nullopt;
    return path;
}

QImage OnWhite(const QImage& area) {
    if (area.isNull())
        return {};
    QImage bitmap(area.size(), QImage::Format_RGB32);
    if (bitmap.isNull())
        return {};
    // Format_RGB32 holds no alpha, so the transparent parts come out white after drawing over the
    // fill.
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, area);
    return bitmap;
}

QByteArray EncodeBmp(const QImage& bitmap) {
    QByteArray bytes;
    if (bitmap.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Cleared on failure so that no partial bytes are returned.
    if (!QImageWriter(&buffer, "bmp").write(bitmap))
        bytes.clear();
    return bytes;
}

QString ExportFileName(const QDateTime& time) {
    // The quoted parts are literal text; zzz gives the milliseconds in three digits.
    return time.toString(QStringLiteral("'ovrela_'MMddHHmmsszzz'.png'"));
}
