#pragma once

#include "align/PictureTransform.h"

#include <cstdint>

class CKLayerI;

// The fields of an image layer that place its picture on the canvas.
struct ImageLayerPlacement {
    int32_t x = 0;
    int32_t y = 0;
    float scaleX = 1;
    float scaleY = 1;
    float rotation = 0; // hundredths of a degree, clockwise, in [0, 36000)
    bool flipHorizontal = false;
    bool flipVertical = false;
    friend bool operator==(const ImageLayerPlacement&, const ImageLayerPlacement&) = default;
};

ImageLayerPlacement PlacementOf(const CKLayerI& layer);

// Where the compositor draws the layer's picture: its natural pixels to canvas.
PictureTransform LayerTransform(const CKLayerI& layer);

// The placement that brings the layer's picture closest to transform. The turn
// is kept to a hundredth of a degree's float; the position is whole pixels, so
// the picture's corners may land up to half a pixel off, and where the
// transform changes the scale, the scales are tuned within that rounding so
// that the corners land as close as whole-pixel positions allow. The layer's
// own flips are kept when the transform's handedness allows, and a needed
// mirror becomes a horizontal flip. The layer as it is when transform is not
// finite.
ImageLayerPlacement PlacementFor(const CKLayerI& layer, const PictureTransform& transform);

// Sets the layer's fields, and its integer size from the scales.
void ApplyPlacement(CKLayerI& layer, const ImageLayerPlacement& placement);
