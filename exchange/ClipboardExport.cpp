#include "exchange/ClipboardExport.h"

#include "exchange/ExportFolder.h"
#include "imaging/PathNames.h"
#include "imaging/RasterTarget.h"
#include "model/KLayerList.h"
#include "render/Compositor.h"

#include <QDir>
#include <QPainter>

QImage RenderCopiedArea(const std::shared_ptr<CKLayerList>& list,
                        const std::shared_ptr<CCacheMan>& cacheMan) {
    const QRect area = GetRenderBounds(*list);
    if (area.isEmpty())
        return {};
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        CRasterTarget target(image);
        target.TranslateWorld(-area.x(), -area.y());
        DrawLayers(target, cacheMan, nullptr, list);
    }
    return image;
}

std::optional<QString> RenderDropFiles(const std::shared_ptr<CKLayerList>& list,
                                       const std::shared_ptr<CCacheMan>& cacheMan) {
    const QImage image = RenderCopiedArea(list, cacheMan);
    const std::optional<QString> folder = ExportFolder();
    if (image.isNull() || !folder || !QDir().mkpath(*folder))
        return std::nullopt;
    const QString path = JoinPath(*folder, ExportFileName(QDateTime::currentDateTime()));
    if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "png"))
        return std::nullopt;
    return path;
}

QImage RenderBitmap(const std::shared_ptr<CKLayerList>& list,
                    const std::shared_ptr<CCacheMan>& cacheMan) {
    const QImage copied = RenderCopiedArea(list, cacheMan);
    if (copied.isNull())
        return {};
    QImage bitmap(copied.size(), QImage::Format_RGB32);
    if (bitmap.isNull())
        return {};
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, copied);
    return bitmap;
}

QString ExportFileName(const QDateTime& time) {
    return time.toString(QStringLiteral("'ovrela_'MMddHHmmsszzz'.png'"));
}
