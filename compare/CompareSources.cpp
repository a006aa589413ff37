/*
 * Builds the two sides of a layer comparison as new layer lists, and draws any list into a picture
 * at a zoom. CanCompareLayer and CompareLayerIndex choose the layer. CompareSourceList copies the
 * canvas, fixed at the project's current size, and the visible layers behind the chosen one; for
 * the with-layer side it adds the chosen layer itself. RenderListArea draws a list through the
 * compositor over an area of canvas pixels. Below zoom 1 it reduces inside the world transform;
 * above 1 it enlarges the 1:1 drawing by repeating pixels. RenderCompareSource chains the two
 * steps.
 */
#include "compare/CompareSources.h"

#include "imaging/MemoryCeiling.h"
#include "imaging/RasterTarget.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "render/Compositor.h"

#include <algorithm>
#include <cmath>

bool CanCompareLayer(const CKLayerList& list, int index) {
    // Index 0 is the canvas, which is never compared.
    if (index < 1 || index >= list.Count())
        return false;
    const int type = list.layers[index]->GetType();
    return type == LayerTypeImage || type == LayerTypeFill;
}

std::optional<int> CompareLayerIndex(const CKLayerList& list) {
    std::optional<int> front;
    // The order of the selection does not matter: the largest comparable index, the front-most
    // layer, wins. With images at 2 and 5, the selection {5, 0, 2} gives 5; 0 is rejected as the
    // canvas.
    for (uint32_t index : list.selection) {
        if (CanCompareLayer(list, int(index)) && (!front || int(index) > *front))
            front = int(index);
    }
    return front;
}

LayerListPtr CompareSourceList(const CKLayerList& list, int index, CompareSide side) {
    if (!CanCompareLayer(list, index))
        return nullptr;
    // Only layers are copied into the new list; the project's own layers and their marks stay
    // untouched.
    auto source = std::make_shared<CKLayerList>(list.cacheMan);
    const QSize size = list.GetCanvasSize();
    auto canvas = std::static_pointer_cast<CKLayerC>(list.Canvas()->Clone());
    // Fixing the size keeps the behind side, which has fewer layers, at the project's size. A
    // compared layer that alone reached past the other layers still leaves both sides the same
    // width and height.
    canvas->autoSize = false;
    canvas->fixedWidth = size.width();
    canvas->fixedHeight = size.height();
    source->layers = {canvas};
    for (int i = 1; i < index; ++i) {
        if (!list.layers[i]->hidden)
            source->layers.push_back(list.layers[i]->Clone());
    }
    if (side == CompareSide::WithLayer) {
        LayerPtr layer = list.layers[index]->Clone();
        layer->hidden = false;
        if (auto* image = dynamic_cast<CKLayerI*>(layer.get()))
            image->opacity = 100;
        source->layers.push_back(std::move(layer));
    }
    // Every copy, the canvas included, is marked, because the compositor draws only marked layers
    // and the copies carry over the project's marks.
    for (const LayerPtr& layer : source->layers)
        layer->renderMark = true;
    return source;
}

namespace {

// The canvas pixels of area at zoom, or at 1 when zoom is above it.
QImage Draw(const CKLayerList& list, const QRect& area, float zoom,
            std::shared_ptr<CCacheMan> cacheMan, std::shared_ptr<CApplyEffectCache> effectCache) {
    // A zoom above 1 is drawn at 1 here, and RenderListArea enlarges the result afterwards.
    const float factor = std::min(zoom, 1.0f);
    const double width = std::ceil(double(area.width()) * factor);
    const double height = std::ceil(double(area.height()) * factor);
    if (!FitsPixelMemory(width, height))
        return {};
    QImage picture(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::transparent);
    CRasterTarget target(picture);
    // Pixels are named by their centres: canvas pixel i covers the picture's
    // pixels from (i - x) · factor on, so the centres move by (factor - 1) / 2.
    target.TranslateWorld((factor - 1) / 2, (factor - 1) / 2);
    // At factor 1 the shift is 0, and the transform is just the offset by area's top-left corner.
    target.ScaleWorld(factor, factor);
    target.TranslateWorld(-area.x(), -area.y());
    // The clip is in canvas coordinates, so nothing is drawn outside the canvas and those pixels
    // stay transparent.
    target.SetClipRect(QRect(QPoint(0, 0), list.GetCanvasSize()));
    // The compositor draws what is marked: a copy keeps the caller's marks.
    const LayerListPtr marked = list.Clone();
    for (const LayerPtr& layer : marked->layers)
        layer->renderMark = true;
    DrawLayers(target, std::move(cacheMan), std::move(effectCache), marked);
    return picture;
}

} // namespace

QImage RenderListArea(const CKLayerList& list, const QRect& area, float zoom,
                      std::shared_ptr<CCacheMan> cacheMan,
                      std::shared_ptr<CApplyEffectCache> effectCache) {
    // Written as !(zoom > 0) so that a NaN zoom is rejected along with zero and negative values.
    if (area.isEmpty() || !(zoom > 0))
        return {};
    // The check uses the final size. Area 100×50 at zoom 3 is checked as 300×150, even though Draw
    // first builds a 100×50 picture at factor 1.
    const double width = std::ceil(double(area.width()) * zoom);
    const double height = std::ceil(double(area.height()) * zoom);
    if (!FitsPixelMemory(width, height))
        return {};
    QImage picture = Draw(list, area, zoom, std::move(cacheMan), std::move(effectCache));
    // Enlarged, every canvas pixel becomes a block of pixels, as the canvas
    // shows it; fills drawn through a scaled world would move by half a pixel.
    if (!picture.isNull() && zoom > 1)
        picture =
            picture.scaled(int(width), int(height), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return picture.convertToFormat(QImage::Format_ARGB32);
}

QImage RenderCompareSource(const CKLayerList& list, int index, CompareSide side, const QRect& area,
                           float zoom, std::shared_ptr<CCacheMan> cacheMan,
                           std::shared_ptr<CApplyEffectCache> effectCache) {
    const LayerListPtr source = CompareSourceList(list, index, side);
    if (!source)
        return {};
    return RenderListArea(*source, area, zoom, std::move(cacheMan), std::move(effectCache));
}
