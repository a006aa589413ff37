#pragma once

#include "compare/PixelDelta.h"

#include <QImage>
#include <QSize>

// Counts the pixels in which two pictures differ, as pixelmatch counts them:
// a pixel differs when the squared YIQ distance of its colours passes
// 35215·threshold². Unless anti-aliasing counts too, a pixel past the threshold
// that looks like an anti-aliased edge in either picture (pixelmatch's
// neighbourhood rule) is left out. Pictures of different sizes are compared
// over the size of the larger, each filled out with transparent pixels.

struct CDiffOptions {
    double threshold = 0.1; // 0 to 1; smaller finds more
    bool ignoreAntialiasing = false;
    DiffBackdrop backdrop = DiffBackdrop::Pattern;
};

struct CDiffResult {
    QSize size;             // the compared area
    qint64 differing = 0;   // pixels that count as different
    qint64 antialiased = 0; // pixels past the threshold left out as anti-aliasing
    double largest = 0;     // the largest difference of any pixel, as a threshold (0 to 1)

    qint64 Compared() const { return qint64(size.width()) * size.height(); }
    // The differing pixels in percent of the compared area.
    double Percentage() const;
    bool Matches() const { return differing == 0; }
};

// The highlight picture, pixelmatch's style: the base picture as a faint grey
// over white, differing pixels in one colour, pixels left out as anti-aliasing
// in another.
struct CHighlightStyle {
    QRgb differing = 0xFFFF0000;
    QRgb antialiased = 0xFFFFFF00;
    double baseOpacity = 0.1; // of the grey base picture over white
};

// Compares base with other; the work is shared by every core. An empty
// result (no size) when the pictures cannot be prepared.
CDiffResult DiffImages(const QImage& base, const QImage& other, const CDiffOptions& options);

// The same, and draws the highlight picture of the compared area
// (QImage::Format_ARGB32, every pixel opaque) into highlight: into base's own
// pixels when the caller hands base over (std::move) and its size fits, so
// that no third picture is made; null when it cannot be made.
CDiffResult HighlightDifferences(QImage base, const QImage& other, const CDiffOptions& options,
                                 QImage& highlight, const CHighlightStyle& style = {});

// The smallest threshold at which a squared YIQ distance passes as equal.
double ThresholdOfDelta(double delta);
