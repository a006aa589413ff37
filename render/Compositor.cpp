#include "render/Compositor.h"

#include "imaging/CacheMan.h"
#include "imaging/LargeImage.h"
#include "imaging/MemoryCeiling.h"
#include "imaging/RasterTarget.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"
#include "render/ApplyEffectCache.h"

#include <algorithm>
#include <functional>
#include <map>

QTransform ImageLayerMatrix(float x, float y, int w, int h, float sx, float sy, bool turned,
                            float degrees) {
    const qreal cornerX = (qreal(sx) - 1) / 2;
    const qreal cornerY = (qreal(sy) - 1) / 2;
    QTransform matrix;
    if (!turned) {
        matrix.translate(x + cornerX, y + cornerY);
    } else {
        const qreal ox = w * qreal(sx) / 2 - 0.5;
        const qreal oy = h * qreal(sy) / 2 - 0.5;
        matrix.translate(x + ox, y + oy);
        matrix.rotate(degrees);
        matrix.translate(cornerX - ox, cornerY - oy);
    }
    matrix.scale(sx, sy);
    return matrix;
}

float OpacityFactor(float opacity) {
    return opacity < 100 ? std::clamp(opacity * 0.01f, 0.0f, 1.0f) : 1.0f;
}

void DrawImageLayerPicture(CRasterTarget& target, const CKLayerI& layer, const QImage& picture) {
    if (picture.isNull())
        return;
    float angle = 0;
    bool flipV = false;
    bool flipH = false;
    layer.GetEffectiveRotation(angle, flipV, flipH);
    const int saved = target.Save();
    if (layer.interpolate)
        target.SetInterpolation(InterpolationMode::HighQualityBilinear);
    // The stored rotation, not the folded angle, picks the unturned case: a
    // half turn becomes both flips and a turn by 0 about the centre.
    const QTransform matrix = ImageLayerMatrix(float(layer.x), float(layer.y), picture.width(),
                                               picture.height(), layer.scaleX, layer.scaleY,
                                               layer.rotation != 0, DegreesFromHundredths(angle));
    target.DrawImage(picture, QRectF(-0.5, -0.5, picture.width(), picture.height()), matrix,
                     OpacityFactor(layer.opacity));
    target.Restore(saved);
}

void DrawFillLayer(CRasterTarget& target, const CKLayerF& layer) {
    const QRect rect = layer.GetBounds();
    if (layer.ellipse)
        target.FillEllipse(rect, layer.color);
    else
        target.FillRectangle(rect, layer.color);
}

namespace {

// False when the layer's picture could not be obtained because its store file
// is missing.
bool DrawImageLayer(CRasterTarget& target, CCacheMan& cacheMan, CApplyEffectCache& effects,
                    const std::shared_ptr<const CKLayerI>& layer) {
    const QImage picture = effects.GetPicture(cacheMan, layer);
    DrawImageLayerPicture(target, *layer, picture);
    // A picture that came damaged with its project is no loss of ours; one
    // whose store file is gone is.
    return !picture.isNull() || cacheMan.GetStore().FindFile(layer->imageKey).has_value();
}

bool HasTransparency(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(row, row + image.width(), [](QRgb p) { return qAlpha(p) != 255; }))
            return true;
    }
    return false;
}

// Told of every image layer once it is on the target.
using LayerDrawn = std::function<void(const CKLayerI&)>;

// Returns whether every marked picture was drawn.
bool DrawMarkedLayers(CRasterTarget& target, std::shared_ptr<CCacheMan> cacheMan,
                      std::shared_ptr<CApplyEffectCache> effectCache,
                      std::shared_ptr<const CKLayerList> list, const LayerDrawn& drawn) {
    if (!list || list->layers.empty())
        return true;
    if (const auto canvas = list->Canvas(); canvas && canvas->renderMark)
        target.Clear(canvas->color);
    if (!effectCache)
        effectCache = std::make_shared<CApplyEffectCache>();
    effectCache->BeginPass();
    const CApplyEffectCacheHandle pass(effectCache.get(), true);
    bool everyPicture = true;
    for (int i = 1; i < list->Count(); ++i) {
        const LayerPtr& layer = list->layers[i];
        if (!IsDrawn(*layer))
            continue;
        if (const auto image = std::dynamic_pointer_cast<const CKLayerI>(layer)) {
            everyPicture &= cacheMan && DrawImageLayer(target, *cacheMan, *effectCache, image);
            if (drawn)
                drawn(*image);
        } else if (const auto fill = std::dynamic_pointer_cast<const CKLayerF>(layer)) {
            DrawFillLayer(target, *fill);
        }
    }
    return everyPicture;
}

// The pictures of one export: decoded ahead on every core, and those the cache
// manager did not hold before let go once their last layer is drawn, so that
// memory holds the composite and the few pictures in flight.
class CExportPictures {
public:
    CExportPictures(CCacheMan* cacheMan, const CKLayerList& list) : cacheMan(cacheMan) {
        if (!cacheMan)
            return;
        const QStringList cached = cacheMan->CachedKeys();
        const QStringList keys = PictureKeys(list, true);
        for (const QString& key : keys) {
            if (!cached.contains(key, Qt::CaseInsensitive))
                ++usesLeft[key.toCaseFolded()];
        }
        cacheMan->Prefetch(keys);
    }

    void Drawn(const CKLayerI& layer) {
        const auto found = usesLeft.find(layer.imageKey.toCaseFolded());
        if (found != usesLeft.end() && --found->second == 0)
            cacheMan->Release(layer.imageKey);
    }

private:
    CCacheMan* cacheMan;
    std::map<QString, int> usesLeft; // by case-folded key
};

} // namespace

bool IsDrawn(const CKLayer& layer) {
    return layer.renderMark && !layer.hidden;
}

QStringList PictureKeys(const CKLayerList& list, bool markedOnly) {
    QStringList keys;
    for (const LayerPtr& layer : list.layers) {
        const auto image = std::dynamic_pointer_cast<const CKLayerI>(layer);
        if (image && (IsDrawn(*image) || !markedOnly))
            keys.append(image->imageKey);
    }
    return keys;
}

bool DrawLayers(CRasterTarget& target, std::shared_ptr<CCacheMan> cacheMan,
                std::shared_ptr<CApplyEffectCache> effectCache,
                std::shared_ptr<const CKLayerList> list) {
    return DrawMarkedLayers(target, std::move(cacheMan), std::move(effectCache), std::move(list),
                            {});
}

BitmapPtr RenderDocumentBitmap(const std::shared_ptr<CKLayerList>& list,
                               std::shared_ptr<CCacheMan> cacheMan,
                               std::shared_ptr<CApplyEffectCache> effectCache,
                               bool& hasTransparency) {
    // Nothing to draw, or more than any file may make the program allocate.
    const QSize size = list->GetCanvasSize();
    if (!FitsPixelMemory(size))
        return nullptr;
    QImage image = NewLargeImage(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || image.size() != size)
        return nullptr;
    image.fill(Qt::transparent);
    for (const LayerPtr& layer : list->layers)
        layer->renderMark = true;
    {
        CExportPictures pictures(cacheMan.get(), *list);
        CRasterTarget target(image);
        // A composite with a layer left out is no composite of the project.
        if (!DrawMarkedLayers(target, std::move(cacheMan), std::move(effectCache), list,
                              [&](const CKLayerI& layer) { pictures.Drawn(layer); }))
            return nullptr;
    }
    auto bitmap = std::make_shared<CBitmapHolder>();
    if (!bitmap->CopyFrom(std::move(image)))
        return nullptr;
    hasTransparency = HasTransparency(bitmap->Bitmap());
    return bitmap;
}

QRect GetRenderBounds(CKLayerList& list) {
    if (!list.selection.empty()) {
        list.MarkSelectedForRender();
    } else {
        for (const LayerPtr& layer : list.layers)
            layer->renderMark = true;
    }
    if (list.layers.front()->renderMark)
        return QRect(QPoint(0, 0), list.GetCanvasSize());
    // Plain extremes, so that a layer of zero width still counts where it lies.
    bool any = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 1; i < list.Count(); ++i) {
        if (!IsDrawn(*list.layers[i]))
            continue;
        const QRect box = list.layers[i]->GetBounds();
        left = any ? std::min(left, box.x()) : box.x();
        top = any ? std::min(top, box.y()) : box.y();
        right = any ? std::max(right, box.x() + box.width()) : box.x() + box.width();
        bottom = any ? std::max(bottom, box.y() + box.height()) : box.y() + box.height();
        any = true;
    }
    return QRect(left, top, right - left, bottom - top);
}
