#pragma once

#include <QImage>

#include <memory>
#include <optional>

class CCacheMan;
class CKLayerList;

// What automatic alignment of an image layer works on, taken where the
// document lives (the pictures come from its cache manager): the layer's
// picture in its natural pixels, as shown (a negative layer's picture
// inverted), and the layers behind it drawn on a clear canvas, whose pixels
// are canvas pixels. AlignPictures(moving, target) may then run on any
// thread, and PlacementFor(layer, result.transform) gives the layer's fields.
struct LayerAlignmentInput {
    QImage moving;
    QImage target;
};

// Nothing when the layer at index is no image layer, nothing lies behind it
// but the canvas, or a picture cannot be had.
std::optional<LayerAlignmentInput>
PrepareLayerAlignment(const CKLayerList& list, int index,
                      const std::shared_ptr<CCacheMan>& cacheMan);
