/*
 * Helpers shared by the rendering tests: storing a picture in a cache manager under the key it
 * hands back, building image and fill layers from plain geometry, and gathering them into a layer
 * list with a set canvas colour. Image layers made here read their pixels through the given cache
 * manager by key. A picture must be stored first for its key to resolve, although tests also pass
 * keys that were never stored.
 */
#pragma once

#include "common/PictureFixtures.h"
#include "imaging/CacheMan.h"
#include "imaging/RasterTarget.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"

#include <initializer_list>
#include <memory>

// Pictures in a store, layers and lists for the rendering tests.
namespace render {

inline QString AddPicture(CCacheMan& cacheMan, const QImage& picture) {
    auto holder = std::make_shared<CBitmapHolder>();
    holder->CopyFrom(picture);
    QString key;
    // The key is passed by reference and returned afterwards, so the test receives whatever
    // AddImage wrote into it.
    cacheMan.AddImage(holder, key);
    return key;
}

inline std::shared_ptr<CCacheMan> NewCacheMan() {
    // The capacity argument is 64 × 2^20 = 67,108,864, built as a qint64.
    return std::make_shared<CCacheMan>(qint64(64) << 20);
}

inline std::shared_ptr<CKLayerI> ImageLayer(const std::shared_ptr<CCacheMan>& cacheMan,
                                            const QString& key, const QImage& picture, int x = 0,
                                            int y = 0, float scale = 1) {
    auto layer = std::make_shared<CKLayerI>(cacheMan);
    layer->imageKey = key;
    layer->naturalWidth = picture.width();
    layer->naturalHeight = picture.height();
    layer->x = x;
    layer->y = y;
    layer->SetScaleXValue(scale, true);
    return layer;
}

inline std::shared_ptr<CKLayerF> FillLayer(const QRect& rect, QRgb colour, bool ellipse = false) {
    // Fill layers are built with no cache manager, unlike image layers, since they draw no stored
    // picture.
    auto fill = std::make_shared<CKLayerF>(nullptr);
    fill->x = rect.x();
    fill->y = rect.y();
    fill->width = rect.width();
    fill->height = rect.height();
    fill->color = colour;
    fill->ellipse = ellipse;
    return fill;
}

// [canvas, layers...], every layer marked.
inline LayerListPtr List(const std::shared_ptr<CCacheMan>& cacheMan, QRgb canvasColour,
                         std::initializer_list<LayerPtr> layers) {
    auto list = std::make_shared<CKLayerList>(cacheMan);
    list->Canvas()->color = canvasColour;
    for (const LayerPtr& layer : layers)
        list->layers.push_back(layer);
    // The loop runs over the list's own layers, not the argument, so the canvas the list already
    // held at index 0 is marked too.
    for (const LayerPtr& layer : list->layers)
        layer->renderMark = true;
    return list;
}

} // namespace render
