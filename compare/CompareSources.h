#pragma once

#include "model/KLayerList.h"

#include <QImage>
#include <QRect>

#include <memory>
#include <optional>

class CApplyEffectCache;
class CCacheMan;

// The two pictures the compare views set against each other, for one layer of
// a project: B, everything shown behind the layer (the canvas included), and
// A, B with the layer drawn over it at full opacity, its own placement, turn,
// flips and negative kept (a fill keeps its colour, alpha included). Hidden
// layers are not part of B; the layer itself is drawn in A even when hidden,
// as it is the one being compared. The project is never changed.

enum class CompareSide {
    Behind,    // B
    WithLayer, // A
};

// Can the layer at index be compared: an image or fill layer?
bool CanCompareLayer(const CKLayerList& list, int index);

// The layer the views compare: the front-most selected image or fill layer;
// nothing when the selection holds none.
std::optional<int> CompareLayerIndex(const CKLayerList& list);

// A new list that draws one side, for any compositor: copies of the canvas
// and of the layers it shows, all marked for drawing, the canvas fixed at the
// project's canvas size (so that both sides have the project's size whatever
// the automatic size would make of fewer layers). Empty when the layer cannot
// be compared.
LayerListPtr CompareSourceList(const CKLayerList& list, int index, CompareSide side);

// Draws a list as the export draws it, but only the canvas pixels of area, at
// zoom (canvas pixels to picture pixels; the picture is area's size times zoom,
// rounded up): straight ARGB (QImage::Format_ARGB32), transparent outside the
// canvas. Above 1 every canvas pixel becomes a block of pixels; below it the
// layers are drawn reduced. Null when the picture cannot be made or passes the
// memory ceiling.
QImage RenderListArea(const CKLayerList& list, const QRect& area, float zoom,
                      std::shared_ptr<CCacheMan> cacheMan,
                      std::shared_ptr<CApplyEffectCache> effectCache);

// One side of the comparison of the layer at index over area at zoom; null
// when the layer cannot be compared or the picture cannot be made.
QImage RenderCompareSource(const CKLayerList& list, int index, CompareSide side, const QRect& area,
                           float zoom, std::shared_ptr<CCacheMan> cacheMan,
                           std::shared_ptr<CApplyEffectCache> effectCache);
