/*
 * Implements the float plane geometry. Angles are folded into one turn, and points are turned
 * about a centre with exact quarter turns. Rectangles are reduced to their corner pixels and
 * centre, and turned corners become integer boxes cut to the box limit. Hit tests turn the point
 * back by the layer's angle instead of turning the rectangle. Float results reach int32 only
 * through SaturatingInt, so NaN and out-of-range values never make an undefined conversion.
 */
#include "model/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A negative angle folds through its magnitude: -90 in a 360 turn leaves a rest of 90 and gives
// 270. A whole negative turn gives 0, not fullTurn, so the result stays in [0, fullTurn).
float FoldAngle(float angle, float fullTurn) {
    if (angle >= 0)
        return angle - fullTurn * std::floor(angle / fullTurn);
    const float magnitude = std::fabs(angle);
    const float rest = magnitude - fullTurn * std::floor(magnitude / fullTurn);
    return rest != 0 ? fullTurn - rest : 0.0f;
}

struct CosSin {
    float cos;
    float sin;
};

// Quarter turns are exact so that turned layers keep whole-pixel positions.
CosSin CosSinOf(float degrees) {
    const float b = NormalizeDegrees(degrees);
    if (b == 0)
        return {1, 0};
    if (b == 90)
        return {0, 1};
    if (b == 180)
        return {-1, 0};
    if (b == 270)
        return {0, -1};
    const float r = b * 3.1415927f / 180.0f;
    return {std::cos(r), std::sin(r)};
}

// Rotation matrix applied to the offset from the centre; with Y downward, 90 degrees takes offset
// (1, 0) to (0, 1), clockwise on screen.
KPointF Turn(KPointF centre, KPointF p, CosSin cs) {
    const float dx = p.x - centre.x;
    const float dy = p.y - centre.y;
    return {centre.x + (dx * cs.cos - dy * cs.sin), centre.y + (dx * cs.sin + dy * cs.cos)};
}

} // namespace

float NormalizeDegrees(float degrees) {
    return FoldAngle(degrees, 360.0f);
}

float NormalizeHundredths(float hundredths) {
    return FoldAngle(hundredths, 36000.0f);
}

void RotatePoints(KPointF centre, std::span<KPointF> points, float degrees) {
    const CosSin cs = CosSinOf(degrees);
    for (KPointF& p : points)
        p = Turn(centre, p, cs);
}

KPointF RotatePoint(KPointF centre, KPointF point, float degrees) {
    return Turn(centre, point, CosSinOf(degrees));
}

KCorners RectCorners(const KRectF& r) {
    // Right and bottom are the last pixel centres, not outer edges: a rectangle 10 wide at x 0
    // ends at 9.
    const float right = r.x + r.width - 1;
    const float bottom = r.y + r.height - 1;
    return {KPointF{r.x, r.y}, KPointF{right, r.y}, KPointF{right, bottom}, KPointF{r.x, bottom}};
}

KPointF RectCentre(const KRectF& r) {
    // Midpoint of the corner pixels: width 10 at x 0 gives 4.5.
    return {r.x + (r.width - 1) / 2, r.y + (r.height - 1) / 2};
}

KCorners RotatedCorners(const KRectF& rect, float degrees) {
    KCorners corners = RectCorners(rect);
    RotatePoints(RectCentre(rect), corners, degrees);
    return corners;
}

int32_t SaturatingInt(double v) {
    if (std::isnan(v))
        return 0;
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    // Truncating before clamping means the cast only ever sees a whole value inside int32: 3.9
    // gives 3 and -3.9 gives -3.
    return int32_t(std::clamp(std::trunc(v), lowest, highest));
}

QRect ClampedBox(int64_t x, int64_t y, int64_t width, int64_t height) {
    const auto clamp = [](int64_t v) { return std::clamp<int64_t>(v, -boxLimit, boxLimit); };
    // Each edge is cut on its own; no sum below can leave 64 bits, as the
    // inputs are 32-bit values or already cut. A box across the whole range
    // loses its last column or row, so that its size fits in an int.
    const int64_t left = clamp(x);
    const int64_t top = clamp(y);
    const int64_t right = std::min<int64_t>(clamp(x + width), left + INT32_MAX);
    const int64_t bottom = std::min<int64_t>(clamp(y + height), top + INT32_MAX);
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

QRect CornerBounds(const KCorners& corners) {
    // NaN is rejected first because comparisons with it are false, so minmax would give a result
    // that depends on the order of the corners.
    for (const KPointF& c : corners) {
        if (std::isnan(c.x) || std::isnan(c.y))
            return {};
    }
    auto [minX, maxX] = std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    auto [minY, maxY] = std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    const int64_t left = SaturatingInt(minX);
    const int64_t top = SaturatingInt(minY);
    // Maxima are rounded up and then widened by one so the box covers the pixel holding the far
    // corner: maxX 9.2 gives right 11, and with minX 0 the width is 11.
    const int64_t right = int64_t(SaturatingInt(std::ceil(maxX))) + 1;
    const int64_t bottom = int64_t(SaturatingInt(std::ceil(maxY))) + 1;
    return ClampedBox(left, top, right - left, bottom - top);
}

bool RectHoldsPoint(const KRectF& r, KPointF p) {
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

bool RectContains(const KRectF& rect, float degrees, KPointF p) {
    // Turning the point by -degrees about the centre undoes the layer's turn, so the unturned
    // half-open test applies.
    return RectHoldsPoint(rect, RotatePoint(RectCentre(rect), p, -degrees));
}
