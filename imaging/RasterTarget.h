#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>

#include <span>
#include <vector>

// How pictures are resampled. HighQualityBilinear averages the picture down
// first wherever it is reduced, then samples bilinearly.
enum class InterpolationMode { Bilinear, HighQualityBilinear };

// Whether shape edges are antialiased; fills are aliased unless asked.
enum class SmoothingMode { None, AntiAlias };

// The outcome of the last drawing step that failed.
enum class RasterStatus { Ok, InvalidParameter, OutOfMemory, NotOpen };

// A drawing target over an image. Coordinates name pixels by their centres:
// pixel (i, j) covers i - 0.5 .. i + 0.5, so every caller states positions as
// the layers do and the target alone makes the half-pixel shift to the raster
// engine's corners. Transforms compose in prepend order: an operation added
// later applies first to a point. A step that fails is recorded as the last
// status and drawing goes on. Draw into premultiplied images: transformed
// drawing onto straight alpha is far slower.
class CRasterTarget {
public:
    explicit CRasterTarget(QImage& image);
    CRasterTarget(const CRasterTarget&) = delete;
    CRasterTarget& operator=(const CRasterTarget&) = delete;

    bool IsOpen() const { return painter.isActive(); }
    RasterStatus LastStatus() const { return lastStatus; }

    const QTransform& WorldTransform() const { return state.world; }
    void SetWorldTransform(const QTransform& world) { state.world = world; }
    void TranslateWorld(qreal dx, qreal dy) { state.world.translate(dx, dy); }
    void ScaleWorld(qreal sx, qreal sy) { state.world.scale(sx, sy); }

    // Replaces the clip by the pixels rect covers, given in world coordinates.
    void SetClipRect(const QRect& rect);
    void ResetClip();

    InterpolationMode Interpolation() const { return state.interpolation; }
    void SetInterpolation(InterpolationMode mode) { state.interpolation = mode; }
    SmoothingMode Smoothing() const { return state.smoothing; }
    void SetSmoothing(SmoothingMode mode) { state.smoothing = mode; }

    // Saves the whole state; Restore returns to it and forgets later saves.
    int Save();
    void Restore(int saved);

    // Sets every pixel inside the clip to argb, alpha included, whatever the
    // world transform.
    void Clear(QRgb argb);
    // Blend source-over; the rectangle (x, y, w, h) covers pixels x .. x + w - 1.
    void FillRectangle(const QRect& rect, QRgb argb);
    void FillRectangles(std::span<const QRect> rects, QRgb argb);
    void FillEllipse(const QRect& bounds, QRgb argb);

    // Draws the part source of image (in image pixels, centres at integers)
    // through matrix, then through the world transform, with every source
    // alpha multiplied by alpha. (-0.5, -0.5, W, H) covers the whole picture.
    void DrawImage(const QImage& image, const QRectF& source, const QTransform& matrix,
                   float alpha = 1);
    // Draws the whole picture onto the pixels dest covers; at the picture's own
    // size, pixel (0, 0) lands on pixel (x, y) and the rest follows one to one.
    void DrawImage(const QImage& image, const QRect& dest);
    // Draws the part source of image stretched onto the world rectangle dest:
    // source point (sx, sy) lands on (dx, dy), (sx + sw, sy + sh) on the far corner.
    void DrawImage(const QImage& image, const QRectF& dest, const QRectF& source);

private:
    struct State {
        QTransform world;
        InterpolationMode interpolation = InterpolationMode::Bilinear;
        SmoothingMode smoothing = SmoothingMode::None;
    };

    bool Ready();
    void Fail(RasterStatus status) { lastStatus = status; }
    void Fill(const QPainterPath& path, QRgb argb);
    void Paint(const QImage& image, const QRectF& source, const QTransform& toWorld, float alpha);

    QPainter painter;
    State state;
    std::vector<State> saved;
    RasterStatus lastStatus = RasterStatus::Ok;
};

// The transform of a picture drawn with its source rectangle (sx, sy, sw, sh)
// onto the rectangle (dx, dy, dw, dh).
QTransform RectToRect(const QRectF& source, const QRectF& dest);
