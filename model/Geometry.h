#pragma once

#include <QRect>

#include <array>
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

// Integer box of pixel centres: minima truncated toward zero, maxima rounded up.
QRect CornerBounds(const KCorners& corners);

// Plain test: left and top edges inside, right and bottom edges outside.
bool RectHoldsPoint(const KRectF& rect, KPointF p);

// Is p inside rect after turning p back by the rectangle's own rotation?
bool RectContains(const KRectF& rect, float degrees, KPointF p);
