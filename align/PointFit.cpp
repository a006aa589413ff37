#include "align/PointFit.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Points closer than this are one point; a set of points thinner than this
// share of its length is a line.
constexpr double coincidentPixels = 1e-3;
constexpr double collinearShare = 1e-4;

// A mirror fits better when it brings the points at least twice as close and
// by at least half a pixel.
constexpr double mirrorGain = 0.5;
constexpr double mirrorPixels = 0.5;

struct Centred {
    QPointF meanMoving;
    QPointF meanTarget;
    std::vector<QPointF> moving;
    std::vector<QPointF> target;
};

Centred Centre(std::span<const PointPair> pairs) {
    Centred c;
    for (const PointPair& pair : pairs) {
        c.meanMoving += pair.moving;
        c.meanTarget += pair.target;
    }
    c.meanMoving /= double(pairs.size());
    c.meanTarget /= double(pairs.size());
    for (const PointPair& pair : pairs) {
        c.moving.push_back(pair.moving - c.meanMoving);
        c.target.push_back(pair.target - c.meanTarget);
    }
    return c;
}

// The square roots of the eigenvalues of a centred point set's scatter: its
// length and its thickness.
struct Spread {
    double length = 0;
    double thickness = 0;
};

Spread SpreadOf(const std::vector<QPointF>& points) {
    double xx = 0, yy = 0, xy = 0;
    for (const QPointF& p : points) {
        xx += p.x() * p.x();
        yy += p.y() * p.y();
        xy += p.x() * p.y();
    }
    const double half = (xx + yy) / 2;
    const double root = std::sqrt(std::max(0.0, (xx - yy) * (xx - yy) / 4 + xy * xy));
    return {std::sqrt(half + root), std::sqrt(std::max(0.0, half - root))};
}

bool Coincident(const std::vector<QPointF>& points) {
    return std::all_of(points.begin(), points.end(),
                       [](QPointF p) { return std::hypot(p.x(), p.y()) < coincidentPixels; });
}

bool Collinear(const std::vector<QPointF>& points) {
    const Spread spread = SpreadOf(points);
    return spread.thickness <= collinearShare * spread.length;
}

// A linear map about the centroids, as a canvas-to-canvas move of the picture.
AffineMap AboutCentroids(const Centred& c, double a, double b, double cc, double d) {
    AffineMap m{a, b, cc, d, 0, 0};
    const QPointF moved = m.Map(c.meanMoving);
    m.tx = c.meanTarget.x() - moved.x();
    m.ty = c.meanTarget.y() - moved.y();
    return m;
}

AffineMap FitTranslation(const Centred& c) {
    return AboutCentroids(c, 1, 0, 0, 1);
}

// Scale, turn and, with reflect, a mirror about the canvas's X axis: the
// closed-form least-squares similarity. Nothing when the targets shrink to a
// point.
std::optional<AffineMap> FitSimilarity(const Centred& c, bool reflect) {
    double norm = 0, re = 0, im = 0;
    for (size_t i = 0; i < c.moving.size(); ++i) {
        const double px = c.moving[i].x();
        const double py = reflect ? -c.moving[i].y() : c.moving[i].y();
        const QPointF q = c.target[i];
        norm += px * px + py * py;
        re += px * q.x() + py * q.y();
        im += px * q.y() - py * q.x();
    }
    const double kc = re / norm;
    const double ks = im / norm;
    if (!(std::hypot(kc, ks) * std::sqrt(norm) >= coincidentPixels))
        return std::nullopt;
    const double flip = reflect ? -1 : 1;
    return AboutCentroids(c, kc, -ks * flip, ks, kc * flip);
}

// A scale along each of the picture's own axes (turned by degrees on the
// canvas now), then a turn, with reflect a mirror of the picture's X axis
// first. Nothing when the points need the other handedness for it.
std::optional<AffineMap> FitPerAxis(const Centred& c, double degrees, bool reflect) {
    const double r = degrees * std::acos(-1.0) / 180;
    const double cos0 = std::cos(r), sin0 = std::sin(r);
    const double mirror = reflect ? -1 : 1;
    // In the picture's axes: v = F · R(-degrees) · p.
    double sxx = 0, syy = 0, P = 0, Q = 0, U = 0, V = 0;
    for (size_t i = 0; i < c.moving.size(); ++i) {
        const QPointF p = c.moving[i];
        const double vx = mirror * (cos0 * p.x() + sin0 * p.y());
        const double vy = -sin0 * p.x() + cos0 * p.y();
        const QPointF q = c.target[i];
        sxx += vx * vx;
        syy += vy * vy;
        P += q.x() * vx;
        Q += q.y() * vx;
        U += q.x() * vy;
        V += q.y() * vy;
    }
    // The turn maximises (cP + sQ)²/sxx + (cV - sU)²/syy over unit (c, s):
    // the leading eigenvector of a 2 × 2 form.
    const double m11 = P * P / sxx + V * V / syy;
    const double m22 = Q * Q / sxx + U * U / syy;
    const double m12 = P * Q / sxx - U * V / syy;
    const double angle = std::atan2(2 * m12, m11 - m22) / 2;
    double cs = std::cos(angle), sn = std::sin(angle);
    double a = (cs * P + sn * Q) / sxx;
    double b = (cs * V - sn * U) / syy;
    if (a < 0) {
        cs = -cs;
        sn = -sn;
        a = -a;
        b = -b;
    }
    if (!(b > 0) || !std::isfinite(a))
        return std::nullopt;
    // R(turn) · diag(a, b) · F · R(-degrees)
    const AffineMap back{cos0, sin0, -sin0, cos0, 0, 0};
    const AffineMap scaled{cs * a * mirror, -sn * b, sn * a * mirror, cs * b, 0, 0};
    const AffineMap linear = scaled.After(back);
    return AboutCentroids(c, linear.a, linear.b, linear.c, linear.d);
}

double Rms(const std::vector<double>& residuals) {
    double sum = 0;
    for (double r : residuals)
        sum += r * r;
    return residuals.empty() ? 0 : std::sqrt(sum / double(residuals.size()));
}

struct Candidate {
    AffineMap move; // canvas to canvas
    FitKind kind = FitKind::None;
    std::vector<double> residuals;
    double rms = 0;
};

Candidate Evaluate(std::span<const PointPair> pairs, const AffineMap& move, FitKind kind) {
    Candidate candidate{move, kind, {}, 0};
    for (const PointPair& pair : pairs) {
        const QPointF d = move.Map(pair.moving) - pair.target;
        candidate.residuals.push_back(std::hypot(d.x(), d.y()));
    }
    candidate.rms = Rms(candidate.residuals);
    return candidate;
}

// The fit of kind for one handedness; a similarity when the pairs do not
// allow a scale per axis with it.
Candidate FitWithHandedness(std::span<const PointPair> pairs, const Centred& c, FitKind kind,
                            double degrees, bool reflect) {
    if (kind == FitKind::PerAxis) {
        if (const auto move = FitPerAxis(c, degrees, reflect))
            return Evaluate(pairs, *move, FitKind::PerAxis);
    }
    // A mirror about the canvas's X axis, after the turn of the picture,
    // mirrors the picture as well as one about its own axes does.
    if (const auto move = FitSimilarity(c, reflect))
        return Evaluate(pairs, *move, FitKind::Similarity);
    return Evaluate(pairs, FitTranslation(c), FitKind::Translation);
}

bool AllFinite(std::span<const PointPair> pairs) {
    return std::all_of(pairs.begin(), pairs.end(), [](const PointPair& p) {
        return std::isfinite(p.moving.x()) && std::isfinite(p.moving.y()) &&
               std::isfinite(p.target.x()) && std::isfinite(p.target.y());
    });
}

} // namespace

PointFit FitPointPairs(std::span<const PointPair> pairs, const PictureTransform& current,
                       const PointFitOptions& options) {
    PointFit fit;
    fit.transform = current;
    if (pairs.empty())
        return fit;
    if (!AllFinite(pairs)) {
        fit.problem = FitProblem::InvalidPoints;
        return fit;
    }
    const Centred c = Centre(pairs);
    FitKind wanted = pairs.size() == 1                         ? FitKind::Translation
                     : pairs.size() == 2 || options.keepAspect ? FitKind::Similarity
                                                               : FitKind::PerAxis;
    if (wanted != FitKind::Translation && (Coincident(c.moving) || Coincident(c.target))) {
        wanted = FitKind::Translation;
        fit.problem = FitProblem::CoincidentPoints;
    } else if (wanted == FitKind::PerAxis && (Collinear(c.moving) || Collinear(c.target))) {
        wanted = FitKind::Similarity;
        fit.problem = FitProblem::CollinearPoints;
    }

    Candidate chosen = wanted == FitKind::Translation
                           ? Evaluate(pairs, FitTranslation(c), FitKind::Translation)
                           : FitWithHandedness(pairs, c, wanted, current.rotation, options.flip);
    if (chosen.kind == FitKind::Translation && wanted != FitKind::Translation)
        fit.problem = FitProblem::CoincidentPoints;
    else if (chosen.kind != wanted)
        fit.problem = FitProblem::MirroredPoints;
    // Two pairs fit either handedness exactly; from three on, the other one
    // may fit far better.
    if (pairs.size() >= 3 && wanted != FitKind::Translation) {
        const Candidate other =
            FitWithHandedness(pairs, c, wanted, current.rotation, !options.flip);
        fit.mirrorFitsBetter =
            other.rms < mirrorGain * chosen.rms && chosen.rms - other.rms > mirrorPixels;
    }
    fit.kind = chosen.kind;
    fit.residuals = std::move(chosen.residuals);
    fit.rms = chosen.rms;
    fit.transform = FromAffine(chosen.move.After(ToAffine(current)));
    return fit;
}
