#pragma once

#include "align/PictureTransform.h"

#include <QImage>
#include <QMetaType>
#include <QRandomGenerator>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

Q_DECLARE_METATYPE(PictureTransform)

// Transforms, pictures and distances for the alignment tests.
namespace alignment {

inline PictureTransform Transform(double degrees, double sx, double sy, bool mirrored, double x,
                                  double y) {
    return {degrees, sx, sy, mirrored, QPointF(x, y)};
}

inline double Distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The corner pixels of a w × h picture.
inline std::array<QPointF, 4> Corners(int w, int h) {
    return {QPointF(0, 0), QPointF(w - 1, 0), QPointF(w - 1, h - 1), QPointF(0, h - 1)};
}

// Mean and largest distance between where two transforms take the corners.
struct CornerError {
    double mean = 0;
    double largest = 0;
};

inline CornerError CornerErrorOf(const PictureTransform& got, const PictureTransform& wanted, int w,
                                 int h) {
    CornerError e;
    for (const QPointF c : Corners(w, h)) {
        const double d = Distance(got.Map(c), wanted.Map(c));
        e.mean += d / 4;
        e.largest = std::max(e.largest, d);
    }
    return e;
}

// Turns a - b folded into -180 .. 180.
inline double TurnBetween(double a, double b) {
    const double d = std::fmod(a - b, 360.0);
    return d > 180 ? d - 360 : d < -180 ? d + 360 : d;
}

// A scene with corners and texture everywhere, defined at every real point so
// that a picture of it can be sampled through any transform without
// resampling another picture: soft-edged turned rectangles of random grey
// levels over a gentle gradient.
class Scene {
public:
    explicit Scene(quint32 seed, int shapes = 160, double extent = 600) {
        QRandomGenerator random(seed);
        for (int i = 0; i < shapes; ++i) {
            const double angle = random.bounded(std::numbers::pi);
            Rect r{random.bounded(extent),
                   random.bounded(extent),
                   4 + random.bounded(40.0),
                   4 + random.bounded(40.0),
                   std::cos(angle),
                   std::sin(angle),
                   random.bounded(2) ? 90.0 : -90.0,
                   0};
            r.reach = std::hypot(r.hw, r.hh) + 1;
            rectangles.push_back(r);
        }
    }

    double Grey(double x, double y) const {
        double v = 120 + 0.05 * x - 0.03 * y;
        for (const Rect& r : rectangles) {
            const double dx = x - r.cx, dy = y - r.cy;
            if (std::fabs(dx) > r.reach || std::fabs(dy) > r.reach)
                continue; // too far to touch the point
            const double u = std::fabs(dx * r.c + dy * r.s) - r.hw;
            const double w = std::fabs(-dx * r.s + dy * r.c) - r.hh;
            const double outside = std::max(u, w); // < 0 inside, in pixels
            v += r.level * std::clamp(0.5 - outside, 0.0, 1.0);
        }
        return std::clamp(v, 0.0, 255.0);
    }

    // A w × h picture whose pixel u shows the scene at toScene(u).
    QImage Picture(int w, int h, const PictureTransform& toScene) const {
        QImage picture(w, h, QImage::Format_ARGB32);
        for (int j = 0; j < h; ++j) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(j));
            for (int i = 0; i < w; ++i) {
                const QPointF p = toScene.Map(QPointF(i, j));
                const int g = int(std::lround(Grey(p.x(), p.y())));
                row[i] = qRgb(g, g, g);
            }
        }
        return picture;
    }

private:
    struct Rect {
        double cx, cy, hw, hh, c, s, level, reach;
    };
    std::vector<Rect> rectangles;
};

} // namespace alignment
