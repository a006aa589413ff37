#pragma once

#include "imaging/BitmapHolder.h"

#include <QRect>
#include <QStringList>
#include <QTransform>

#include <memory>

class CApplyEffectCache;
class CCacheMan;
class CKLayer;
class CKLayerF;
class CKLayerI;
class CKLayerList;
class CRasterTarget;

// Where a picture of w × h pixels lands for an image layer at (x, y) with
// scale (sx, sy): source pixel i covers x + i·sx - 0.5 .. x + (i + 1)·sx - 0.5.
// When turned, the picture is then turned by degrees, clockwise on screen,
// about the centre of its unturned box.
QTransform ImageLayerMatrix(float x, float y, int w, int h, float sx, float sy, bool turned,
                            float degrees);

// The factor every source alpha is multiplied by: opacity in percent taken to
// 0 .. 1; from 100 on the picture is drawn as it is.
float OpacityFactor(float opacity);

// Draws the picture of an image layer (its decoded picture, or the effect
// variant of it) where the layer puts it: scaled, turned, with its opacity and
// interpolation. A null picture draws nothing.
void DrawImageLayerPicture(CRasterTarget& target, const CKLayerI& layer, const QImage& picture);
// Fills a rectangle or ellipse layer's box with its colour.
void DrawFillLayer(CRasterTarget& target, const CKLayerF& layer);

// Does a render pass draw the layer above the canvas: is it marked and not
// hidden? (The canvas is drawn whenever it is marked.)
bool IsDrawn(const CKLayer& layer);

// Draws the marked layers of list onto target, whose world transform the
// caller has set: the canvas colour replaces what the target holds, then every
// marked image and fill layer that is not hidden is blended over it in stack
// order. Without an effect cache a private one serves this call. An image whose
// picture cannot be obtained is left out; when its store file is missing, false
// is returned. The target's modes are as they were on return.
bool DrawLayers(CRasterTarget& target, std::shared_ptr<CCacheMan> cacheMan,
                std::shared_ptr<CApplyEffectCache> effectCache,
                std::shared_ptr<const CKLayerList> list);

// The picture keys of the list's image layers in drawing order; with
// markedOnly, of the ones a render pass draws alone.
QStringList PictureKeys(const CKLayerList& list, bool markedOnly);

// Renders every layer of list at canvas size into a new straight-alpha bitmap
// and tells whether any of its pixels is not fully opaque. Nothing, and
// hasTransparency untouched, when the bitmap cannot be made at that size or
// would pass the pixel memory ceiling, or when a picture's store file is
// missing. The
// pictures are decoded on every core while the layers are drawn, and those
// the cache manager did not hold before are let go again once drawn.
BitmapPtr RenderDocumentBitmap(const std::shared_ptr<CKLayerList>& list,
                               std::shared_ptr<CCacheMan> cacheMan,
                               std::shared_ptr<CApplyEffectCache> effectCache,
                               bool& hasTransparency);

// Marks the layers an export draws (the selected ones, or all when nothing is
// selected) and returns the canvas area it covers: the whole canvas when the
// canvas layer is among them, else the union of the boxes of the marked layers
// that are not hidden.
QRect GetRenderBounds(CKLayerList& list);
