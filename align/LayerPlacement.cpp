/*
 * Turns a picture-to-canvas transform into an image layer's stored fields, and back.
 * LayerTransform builds the transform from the position, scales, turn in hundredths of a degree
 * and flips; the picture's centre lands on the centre of the layer's box. PlacementFor goes the
 * other way: it picks a flip pair and turn, takes the scales, then tries the whole-pixel positions
 * around the exact one. When the scales differ from the layer's, it refits them by least squares
 * on the four picture corners for each position, and keeps the position whose corners land
 * nearest. ApplyPlacement writes a placement back.
 */
#include "align/LayerPlacement.h"

#include "model/Geometry.h"
#include "model/KLayerI.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

// A flip pair with the turn it comes with.
struct FlipChoice {
    bool horizontal = false;
    bool vertical = false;
    double degrees = 0;
};

// Both flips are a half turn: a transform can be held with either pair of
// one handedness. The layer's own pair is kept when it fits; otherwise the
// pair that changes the fewest flips, the horizontal one first.
FlipChoice ChooseFlips(const CKLayerI& layer, const PictureTransform& t) {
    // Example: a mirrored t at 30 degrees on a layer already flipped vertically gives {true,
    // false, 30} with two changes and {false, true, 210} with none, so the second is taken; a tie
    // keeps the first.
    const std::array<FlipChoice, 2> choices =
        t.mirrored ? std::array{FlipChoice{true, false, t.rotation},
                                FlipChoice{false, true, t.rotation + 180}}
                   : std::array{FlipChoice{false, false, t.rotation},
                                FlipChoice{true, true, t.rotation + 180}};
    const auto changes = [&](const FlipChoice& c) {
        return int(c.horizontal != layer.flipHorizontal) + int(c.vertical != layer.flipVertical);
    };
    return changes(choices[1]) < changes(choices[0]) ? choices[1] : choices[0];
}

float StoredHundredths(double degrees) {
    // fmod keeps the sign: 380 degrees becomes 20, or 2000 hundredths, while -90 reaches
    // NormalizeHundredths as -9000.
    return NormalizeHundredths(float(std::fmod(degrees, 360.0) * 100));
}

struct Corner {
    QPointF picture;
    QPointF wanted;
};

using Corners = std::array<Corner, 4>;

Corners CornersOf(const CKLayerI& layer, const PictureTransform& t) {
    // Corners are the centres of the first and last pixels, in the same pixel coordinates that t
    // maps.
    const double right = layer.naturalWidth - 1;
    const double bottom = layer.naturalHeight - 1;
    Corners corners{Corner{{0, 0}, {}}, Corner{{right, 0}, {}}, Corner{{right, bottom}, {}},
                    Corner{{0, bottom}, {}}};
    for (Corner& corner : corners)
        corner.wanted = t.Map(corner.picture);
    return corners;
}

// The layer's drawing, written so that it is linear in the scales: a picture
// point lands on (x - 0.5, y - 0.5) + scaleX · alongX + scaleY · alongY.
struct LinearInScales {
    QPointF alongX;
    QPointF alongY;
};

// This is the same drawing as LayerTransform, with the box centre's (w · scale - 1) / 2 split into
// -0.5 and scale · w / 2, so each scale multiplies one vector. Example: no turn or flip, w = 100,
// u.x = 0 gives alongX = (50 - 49.5, 0) = (0.5, 0), so the left pixel lands at x - 0.5 + 0.5 ·
// scaleX, which is x at scale 1.
LinearInScales Decompose(const CKLayerI& layer, const ImageLayerPlacement& p, QPointF u) {
    const double r = DegreesFromHundredths(p.rotation) * std::acos(-1.0) / 180;
    const double cosine = std::cos(r), sine = std::sin(r);
    const double w = layer.naturalWidth, h = layer.naturalHeight;
    const double dx = (p.flipHorizontal ? -1 : 1) * (u.x() - (w - 1) / 2);
    const double dy = (p.flipVertical ? -1 : 1) * (u.y() - (h - 1) / 2);
    return {{w / 2 + cosine * dx, sine * dx}, {-sine * dy, h / 2 + cosine * dy}};
}

QPointF Lands(const CKLayerI& layer, const ImageLayerPlacement& p, QPointF u) {
    const LinearInScales l = Decompose(layer, p, u);
    return QPointF(p.x - 0.5, p.y - 0.5) + p.scaleX * l.alongX + p.scaleY * l.alongY;
}

// The sum of plain distances; it is only compared between candidates.
double CornerError(const CKLayerI& layer, const ImageLayerPlacement& p, const Corners& corners) {
    double sum = 0;
    for (const Corner& c : corners) {
        const QPointF d = Lands(layer, p, c.picture) - c.wanted;
        sum += std::hypot(d.x(), d.y());
    }
    return sum;
}

// The scales that bring the corners closest to where they are wanted, the
// position and turn of p held: a linear least-squares problem in two unknowns.
void TuneScales(const CKLayerI& layer, ImageLayerPlacement& p, const Corners& corners) {
    // These are the normal equations [xx xy; xy yy]·(sx, sy) = (xr, yr), solved below by Cramer's
    // rule.
    double xx = 0, xy = 0, yy = 0, xr = 0, yr = 0;
    for (const Corner& c : corners) {
        const LinearInScales l = Decompose(layer, p, c.picture);
        const QPointF rest = c.wanted - QPointF(p.x - 0.5, p.y - 0.5);
        xx += QPointF::dotProduct(l.alongX, l.alongX);
        xy += QPointF::dotProduct(l.alongX, l.alongY);
        yy += QPointF::dotProduct(l.alongY, l.alongY);
        xr += QPointF::dotProduct(l.alongX, rest);
        yr += QPointF::dotProduct(l.alongY, rest);
    }
    const double det = xx * yy - xy * xy;
    // A zero, negative or NaN determinant leaves the scales taken from t.
    if (!(det > 0))
        return;
    const double sx = (xr * yy - yr * xy) / det;
    const double sy = (yr * xx - xr * xy) / det;
    // A solution with a scale of zero or below is dropped as well.
    if (sx > 0 && sy > 0) {
        p.scaleX = float(sx);
        p.scaleY = float(sy);
    }
}

// If this fails, PlacementFor returns the layer's current placement unchanged.
bool Finite(const PictureTransform& t) {
    return std::isfinite(t.rotation) && std::isfinite(t.scaleX) && std::isfinite(t.scaleY) &&
           std::isfinite(t.offset.x()) && std::isfinite(t.offset.y()) && t.scaleX > 0 &&
           t.scaleY > 0;
}

} // namespace

ImageLayerPlacement PlacementOf(const CKLayerI& layer) {
    return {layer.x,           layer.y,        layer.scaleX,
            layer.scaleY,      layer.rotation, layer.flipHorizontal,
            layer.flipVertical};
}

// Example: w = 100, scaleX = 2, x = 10, with no turn, gives a centre x of 109.5, so picture pixel
// 0, with edges -0.5 to 0.5, covers 9.5 to 11.5, the first two canvas pixels of the box.
PictureTransform LayerTransform(const CKLayerI& layer) {
    // canvas = centre + R · diag(scaleX, scaleY) · flips · (u - picture centre)
    const double w = layer.naturalWidth, h = layer.naturalHeight;
    const double sx = layer.scaleX, sy = layer.scaleY;
    const double fx = layer.flipHorizontal ? -1 : 1;
    const double fy = layer.flipVertical ? -1 : 1;
    const double r = DegreesFromHundredths(layer.rotation) * std::acos(-1.0) / 180;
    const double cosine = std::cos(r), sine = std::sin(r);
    AffineMap map{cosine * sx * fx, -sine * sy * fy, sine * sx * fx, cosine * sy * fy, 0, 0};
    const QPointF centre(layer.x + (w * sx - 1) / 2, layer.y + (h * sy - 1) / 2);
    const QPointF pictureCentre((w - 1) / 2, (h - 1) / 2);
    const QPointF fromOrigin = map.Map(pictureCentre);
    // The move is chosen last, so that the picture's centre lands on the box centre whatever the
    // turn and flips are.
    map.tx = centre.x() - fromOrigin.x();
    map.ty = centre.y() - fromOrigin.y();
    return FromAffine(map);
}

ImageLayerPlacement PlacementFor(const CKLayerI& layer, const PictureTransform& t) {
    if (!Finite(t) || layer.naturalWidth <= 0 || layer.naturalHeight <= 0)
        return PlacementOf(layer);
    const FlipChoice flips = ChooseFlips(layer, t);
    ImageLayerPlacement p;
    p.rotation = StoredHundredths(flips.degrees);
    p.flipHorizontal = flips.horizontal;
    p.flipVertical = flips.vertical;
    p.scaleX = float(t.scaleX);
    p.scaleY = float(t.scaleY);
    // The picture's centre lands on the centre of the layer's box, which the
    // position and the scales give.
    const double w = layer.naturalWidth, h = layer.naturalHeight;
    const QPointF centre = t.Map({(w - 1) / 2, (h - 1) / 2});
    const double x = centre.x() - (w * p.scaleX - 1) / 2;
    const double y = centre.y() - (h * p.scaleY - 1) / 2;
    // Exact float equality: only when t's scales round to the layer's own are they kept for every
    // candidate position.
    const bool scaleKept = p.scaleX == layer.scaleX && p.scaleY == layer.scaleY;
    const Corners corners = CornersOf(layer, t);
    ImageLayerPlacement best = p;
    double bestError = std::numeric_limits<double>::infinity();
    // Example: x = 12.4 tries 12 and 13; a whole x gives the same candidate twice, which does no
    // harm.
    for (const double cx : {std::floor(x), std::ceil(x)}) {
        for (const double cy : {std::floor(y), std::ceil(y)}) {
            ImageLayerPlacement candidate = p;
            candidate.x = SaturatingInt(cx);
            candidate.y = SaturatingInt(cy);
            if (!scaleKept)
                TuneScales(layer, candidate, corners);
            const double error = CornerError(layer, candidate, corners);
            // The first candidate always beats the infinite start; on equal errors the earlier one
            // stays.
            if (error < bestError) {
                best = candidate;
                bestError = error;
            }
        }
    }
    return best;
}

// Writes back the seven fields that PlacementOf reads; the scales go through the layer's setters
// rather than being assigned directly.
void ApplyPlacement(CKLayerI& layer, const ImageLayerPlacement& p) {
    layer.x = p.x;
    layer.y = p.y;
    layer.SetScaleXValue(p.scaleX, false);
    layer.SetScaleYValue(p.scaleY, false);
    layer.rotation = p.rotation;
    layer.flipHorizontal = p.flipHorizontal;
    layer.flipVertical = p.flipVertical;
}
