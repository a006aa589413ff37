#include "exchange/ClipboardExport.h"

#include "exchange/ExportFolder.h"
#include "imaging/FastPng.h"
#include "imaging/PathNames.h"
#include "imaging/RasterTarget.h"
#include "model/KLayerList.h"
#include "render/Compositor.h"

#include <QDir>
#include <QPainter>
#include <QSaveFile>

QImage RenderCopiedArea(const std::shared_ptr<CKLayerList>& list,
                        const std::shared_ptr<CCacheMan>& cacheMan) {
    const QRect area = GetRenderBounds(*list);
    if (area.isEmpty())
        return {};
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    CRasterTarget target(image);
    target.TranslateWorld(-area.x(), -area.y());
    DrawLayers(target, cacheMan, nullptr, list);
    return image;
}

std::optional<QString> WriteExportFile(const QImage& area) {
    const std::optional<QString> folder = ExportFolder();
    if (area.isNull() || !folder || !QDir().mkpath(*folder))
        return std::nullopt;
    const QByteArray png = EncodeFastPng(area.convertToFormat(QImage::Format_ARGB32));
    const QString path = JoinPath(*folder, ExportFileName(QDateTime::currentDateTime()));
    QSaveFile file(path);
    if (png.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(png) != png.size() ||
        !file.commit())
        return std::nullopt;
    return path;
}

QImage OnWhite(const QImage& area) {
    if (area.isNull())
        return {};
    QImage bitmap(area.size(), QImage::Format_RGB32);
    if (bitmap.isNull())
        return {};
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, area);
    return bitmap;
}

QString ExportFileName(const QDateTime& time) {
    return time.toString(QStringLiteral("'ovrela_'MMddHHmmsszzz'.png'"));
}
