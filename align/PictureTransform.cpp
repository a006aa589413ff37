/*
 * Converts a PictureTransform to an AffineMap and back, and maps points through it both ways.
 * ToAffine builds the linear part column by column. Map, Unmap and Moved work on that form, and
 * FromAffine takes a composed map apart again, snapping float noise off quarter turns.
 */
#include "align/PictureTransform.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double radiansPerDegree = std::numbers::pi / 180;

// Quarter turns are exact, as they are for the layers.
void CosSin(double degrees, double& cosine, double& sine) {
    // fmod keeps the sign of its first argument, hence the second fold: -90 becomes -90, then 270,
    // giving cosine 0 and sine -1.
    const double folded = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    if (folded == 0 || folded == 90 || folded == 180 || folded == 270) {
        const int quarter = int(folded / 90);
        cosine = quarter == 0 ? 1 : quarter == 2 ? -1 : 0;
        sine = quarter == 1 ? 1 : quarter == 3 ? -1 : 0;
        return;
    }
    cosine = std::cos(folded * radiansPerDegree);
    sine = std::sin(folded * radiansPerDegree);
}

} // namespace

QPointF PictureTransform::Map(QPointF picture) const {
    return ToAffine(*this).Map(picture);
}

QPointF PictureTransform::Unmap(QPointF canvas) const {
    const AffineMap map = ToAffine(*this);
    // Checked here because Inverted's identity fallback would return the canvas point itself, not
    // the origin.
    if (map.Determinant() == 0 || !std::isfinite(map.Determinant()))
        return {};
    return map.Inverted().Map(canvas);
}

PictureTransform PictureTransform::Moved(QPointF by) const {
    PictureTransform moved = *this;
    moved.offset += by;
    return moved;
}

AffineMap AffineMap::After(const AffineMap& first) const {
    AffineMap m;
    m.a = a * first.a + b * first.c;
    m.b = a * first.b + b * first.d;
    m.c = c * first.a + d * first.c;
    m.d = c * first.b + d * first.d;
    m.tx = a * first.tx + b * first.ty + tx;
    m.ty = c * first.tx + d * first.ty + ty;
    return m;
}

AffineMap AffineMap::Inverted() const {
    const double det = Determinant();
    if (det == 0 || !std::isfinite(det))
        return {};
    AffineMap inverse;
    inverse.a = d / det;
    inverse.b = -b / det;
    inverse.c = -c / det;
    inverse.d = a / det;
    inverse.tx = -(inverse.a * tx + inverse.b * ty);
    inverse.ty = -(inverse.c * tx + inverse.d * ty);
    return inverse;
}

AffineMap ToAffine(const PictureTransform& t) {
    double cosine = 1, sine = 0;
    CosSin(t.rotation, cosine, sine);
    // Only the X column is negated. At rotation 90 with scales 2 and 1, picture point (1, 0) lands
    // at offset + (0, 2), below the origin.
    const double sx = t.mirrored ? -t.scaleX : t.scaleX;
    AffineMap map;
    map.a = cosine * sx;
    map.b = -sine * t.scaleY;
    map.c = sine * sx;
    map.d = cosine * t.scaleY;
    map.tx = t.offset.x();
    map.ty = t.offset.y();
    return map;
}

PictureTransform FromAffine(const AffineMap& map) {
    PictureTransform t;
    t.offset = {map.tx, map.ty};
    // The picture's Y axis lands along (-sin, cos) · scaleY.
    t.scaleY = std::hypot(map.b, map.d);
    // With scaleY zero the second column holds no turn, so the first column gives it.
    const double angle = t.scaleY > 0 ? std::atan2(-map.b, map.d) : std::atan2(map.c, map.a);
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    // Mirrored, rotation 90, scales 2 and 1 give columns (0, -2) and (-1, 0): angle 90°, alongX
    // -2, so mirrored with scaleX 2.
    const double alongX = map.a * cosine + map.c * sine;
    t.mirrored = alongX < 0;
    t.scaleX = std::fabs(alongX);
    double degrees = angle / radiansPerDegree;
    if (degrees < 0)
        degrees += 360;
    // Snap what float noise leaves of exact quarter turns.
    const double quarter = std::round(degrees / 90) * 90;
    if (std::fabs(degrees - quarter) < 1e-9)
        degrees = quarter;
    // Snapping can lift 359.9999999999 to 360, which is folded back to 0 here.
    t.rotation = degrees >= 360 ? degrees - 360 : degrees;
    return t;
}
