/*
 * Gathers the two pictures that automatic alignment of one image layer needs. The moving picture
 * is the layer's cached picture, inverted when the layer is negative. The target is a render of a
 * clone of the list cut to the layers before index. Any piece that cannot be had gives nothing,
 * never a partial input.
 */
#include "align/LayerAlignment.h"

#include "imaging/CacheMan.h"
#include "model/KLayerC.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"
#include "render/Compositor.h"

std::optional<LayerAlignmentInput>
PrepareLayerAlignment(const CKLayerList& list, int index,
                      const std::shared_ptr<CCacheMan>& cacheMan) {
    if (!cacheMan || index < 2 || index >= list.Count())
        return std::nullopt;
    const auto layer = std::dynamic_pointer_cast<const CKLayerI>(list.layers[size_t(index)]);
    if (!layer)
        return std::nullopt;
    const BitmapPtr picture = cacheMan->GetImage(layer->imageKey);
    if (!picture || !picture->HasBitmap())
        return std::nullopt;
    LayerAlignmentInput input;
    input.moving = picture->Bitmap();
    if (layer->negative) {
        // The inverted picture lives in a holder of its own; if the inversion fails, nothing is
        // returned rather than aligning the picture as stored.
        CBitmapHolder negative;
        if (!negative.CopyNegativeFrom(input.moving))
            return std::nullopt;
        input.moving = negative.Bitmap();
    }

    // The layers behind, on a clear canvas, so that where none lies is left
    // out of the alignment.
    const std::shared_ptr<CKLayerList> behind = list.Clone();
    // Only the clone is cut, so the list passed in keeps all its layers and its selection.
    behind->layers.resize(size_t(index));
    behind->selection.clear();
    behind->Canvas()->color = 0;
    bool hasTransparency = false;
    const BitmapPtr composite = RenderDocumentBitmap(behind, cacheMan, nullptr, hasTransparency);
    if (!composite || !composite->HasBitmap())
        return std::nullopt;
    input.target = composite->Bitmap();
    return input;
}
