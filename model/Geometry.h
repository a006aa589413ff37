#pragma once

#include <QRect>

#include <array>
#include <cstdint>
#include <span>

// Plane geometry shared by every layer. Coordinates are canvas pixels named by
// their centres: pixel (i, j) covers i - 0.5 .. i + 0.5. Angles follow the screen,
// Y grows downward, so a positive angle turns clockwise. Computations are in
// 32-bit float so that boxes and hit tests agree to the pixel with what is drawn.

struct KPointF {
    float x = 0;
    float y = 0;
    friend bool operator==(const KPointF&, const KPointF&) = default;
};

struct KRectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    friend bool operator==(const KRectF&, const KRectF&) = default;
};

using KCorners = std::array<KPointF, 4>;

// Angle in degrees folded into [0, 360).
float NormalizeDegrees(float degrees);

// Layers keep their rotation in hundredths of a degree.
inline float DegreesFromHundredths(float hundredths) {
    return hundredths / 100;
}
// A rotation in hundredths of a degree folded into [0, 36000).
float NormalizeHundredths(float hundredths);

// Turns the points about centre by degrees (clockwise on screen for positive angles).
void RotatePoints(KPointF centre, std::span<KPointF> points, float degrees);
KPointF RotatePoint(KPointF centre, KPointF point, float degrees);

// The corner pixels (x, y), (x + w - 1, y), (x + w - 1, y + h - 1), (x, y + h - 1).
KCorners RectCorners(const KRectF& rect);
KPointF RectCentre(const KRectF& rect);
KCorners RotatedCorners(const KRectF& rect, float degrees);

// Positions, sizes, scales and turns come from files, so any value may reach
// the geometry. Boxes are therefore computed in 64 bits and kept inside
// -boxLimit .. boxLimit on both axes, far beyond any picture that fits in
// memory, so that the sum or difference of two box coordinates always fits in
// 32 bits. Within the limit every box is exact.
constexpr int32_t boxLimit = 1 << 30;

// The box (x, y, width, height) cut to the limit on both axes; a negative
// width or height stays negative. One from edge to edge of the limit ends a
// pixel short of it, as its size must fit in an int.
QRect ClampedBox(int64_t x, int64_t y, int64_t width, int64_t height);

// A float taken to int32 toward zero; beyond the range it gives the range's
// end, NaN gives 0.
int32_t SaturatingInt(double v);

// Integer box of pixel centres: minima truncated toward zero, maxima rounded up,
// cut to the limit. Corners that are not numbers give an empty box at (0, 0).
QRect CornerBounds(const KCorners& corners);

// Plain test: left and top edges inside, right and bottom edges outside.
bool RectHoldsPoint(const KRectF& rect, KPointF p);

// Is p inside rect after turning p back by the rectangle's own rotation?
bool RectContains(const KRectF& rect, float degrees, KPointF p);
