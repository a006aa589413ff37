/*
 * Inline helpers that build test pictures, layers and layer lists for the rendering tests.
 * Pictures go into a CCacheMan through AddPicture, an ImageLayer then names the returned key, and
 * List gathers such layers behind a canvas of the given colour. Surface and Straight bracket a
 * drawing: draw into premultiplied pixels, then convert back to straight ARGB and compare with
 * Near.
 */
#pragma once

#include "imaging/CacheMan.h"
#include "imaging/RasterTarget.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"

#include <QImage>

#include <initializer_list>
#include <memory>

// Small pictures, layers and lists for the rendering tests.
namespace render {

inline QImage Solid(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A picture from its pixels, row by row.
inline QImage Pixels(int w, int h, std::initializer_list<QRgb> pixels) {
    QImage image(w, h, QImage::Format_ARGB32);
    // Values are consumed in row-major order, one per pixel, so the list needs w * h entries.
    auto next = pixels.begin();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, *next++);
    }
    return image;
}

inline QString AddPicture(CCacheMan& cacheMan, const QImage& picture) {
    auto holder = std::make_shared<CBitmapHolder>();
    holder->CopyFrom(picture);
    QString key;
    // The manager fills key; the holder is a copy, so later changes to picture do not reach the
    // cache.
    cacheMan.AddImage(holder, key);
    return key;
}

inline std::shared_ptr<CCacheMan> NewCacheMan() {
    // A budget of 64 << 20, that is 67108864 bytes.
    return std::make_shared<CCacheMan>(qint64(64) << 20);
}

inline std::shared_ptr<CKLayerI> ImageLayer(const std::shared_ptr<CCacheMan>& cacheMan,
                                            const QString& key, const QImage& picture, int x = 0,
                                            int y = 0, float scale = 1) {
    auto layer = std::make_shared<CKLayerI>(cacheMan);
    layer->imageKey = key;
    // The natural size is taken from picture itself; the cache is not read here.
    layer->naturalWidth = picture.width();
    layer->naturalHeight = picture.height();
    layer->x = x;
    layer->y = y;
    layer->SetScaleXValue(scale, true);
    return layer;
}

inline std::shared_ptr<CKLayerF> FillLayer(const QRect& rect, QRgb colour, bool ellipse = false) {
    // Fill layers are made with no cache manager.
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
    // This loop runs over the whole list after the appends, so it marks layers the list already
    // held as well as the new ones.
    for (const LayerPtr& layer : list->layers)
        layer->renderMark = true;
    return list;
}

// A premultiplied drawing surface, read back as straight ARGB.
inline QImage Surface(int w, int h, QRgb fill = 0) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // fromRgba treats fill as a straight colour, and the fill stores it premultiplied.
    image.fill(QColor::fromRgba(fill));
    return image;
}

inline QImage Straight(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Is every channel of a within tolerance of b?
inline bool Near(QRgb a, QRgb b, int tolerance) {
    // The tolerance is inclusive for each channel, alpha included; 0 asks for an exact match.
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance &&
           std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

} // namespace render
