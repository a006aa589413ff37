#pragma once

#include "align/PictureTransform.h"

#include <span>
#include <vector>

// A point of the picture being aligned and the point it should land on, both
// in canvas pixels: the first where the picture lies now, the second on what
// lies behind it.
struct PointPair {
    QPointF moving;
    QPointF target;
};

struct PointFitOptions {
    // Three or more pairs fit a turn and one scale for both axes, as two do.
    bool keepAspect = false;
    // Fit with the picture mirrored relative to how it lies now (the flip
    // offered by mirrorFitsBetter, taken).
    bool flip = false;
};

// What was fitted: one pair moves the picture, two move, turn and scale it
// uniformly, three or more give each axis its own scale.
enum class FitKind { None, Translation, Similarity, PerAxis };

// Why less was fitted than the pairs' count asks for.
enum class FitProblem {
    None,
    InvalidPoints,    // a coordinate is not a finite number: nothing fitted
    CoincidentPoints, // the moving or the target points are all one point: a move only
    CollinearPoints,  // the points lie on one line: one scale for both axes
    MirroredPoints,   // the points need a mirror for their own scale per axis: one scale
};

struct PointFit {
    PictureTransform transform; // the picture's new placement
    FitKind kind = FitKind::None;
    FitProblem problem = FitProblem::None;
    std::vector<double> residuals; // per pair, in canvas pixels
    double rms = 0;                // root mean square of the residuals
    // Three or more pairs lie much closer with the picture mirrored: offer the
    // flip (fit again with PointFitOptions::flip).
    bool mirrorFitsBetter = false;
};

// The least-squares placement that takes each pair's moving point onto its
// target, for a picture placed by current now. The result keeps the picture's
// handedness unless options.flip asks for the other one. Never a number that
// is not finite: degenerate pairs fall back to the fit they still determine,
// and say so in problem.
PointFit FitPointPairs(std::span<const PointPair> pairs, const PictureTransform& current,
                       const PointFitOptions& options = {});
