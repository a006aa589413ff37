#pragma once

#include "align/PictureTransform.h"
#include "align/PointFit.h"

#include <QImage>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <optional>
#include <vector>

// The steps of automatic alignment on OpenCV's pictures and features. Point
// pairs hold a moving picture's point and a target picture's point, each in
// its own picture's full-size pixels.
namespace align {

// A picture in grey, with the mask of its opaque pixels (empty when all are).
struct GreyPicture {
    cv::Mat grey;
    cv::Mat mask;
    int Width() const { return grey.cols; }
    int Height() const { return grey.rows; }
};

GreyPicture ToGrey(const QImage& image);
// The picture mirrored left to right.
GreyPicture Mirrored(const GreyPicture& picture);

// A reduced copy and how its pixels relate to the picture's: a reduced pixel
// covers 1 / factor picture pixels on each axis.
struct Reduced {
    GreyPicture copy;
    double factorX = 1;
    double factorY = 1;
    QPointF ToFull(cv::Point2f p) const {
        return {(p.x + 0.5) / factorX - 0.5, (p.y + 0.5) / factorY - 0.5};
    }
    cv::Point2f FromFull(QPointF p) const {
        return {float((p.x() + 0.5) * factorX - 0.5), float((p.y() + 0.5) * factorY - 0.5)};
    }
};

// A copy at about factor of the picture's size (the picture itself from 1 on).
Reduced Reduce(const GreyPicture& picture, double factor);

struct Features {
    std::vector<cv::KeyPoint> points;
    cv::Mat descriptors;
};

// About count oriented binary features spread over the copy's opaque pixels.
Features Detect(const Reduced& reduced, int count);

// Pairs of features whose descriptors match each other best, clearly better
// than the next candidate; in full-size pixels.
std::vector<PointPair> MatchAll(const Reduced& moving, const Features& movingFeatures,
                                const Reduced& target, const Features& targetFeatures);

// Pairs of features matched among the target's features near where guess (in
// full-size pixels) sends each moving feature.
std::vector<PointPair> MatchNear(const Reduced& moving, const Features& movingFeatures,
                                 const Reduced& target, const Features& targetFeatures,
                                 const AffineMap& guess, double radius);

// A turn, one scale and a move found by random sampling, and the pairs it
// brings within threshold target pixels of each other.
struct RobustFit {
    AffineMap map;
    std::vector<PointPair> inliers;
};
std::optional<RobustFit> FitSimilarityRobustly(const std::vector<PointPair>& pairs,
                                               double threshold);

// How many of the moving features land on the target's opaque pixels by map.
int FeaturesOnTarget(const Reduced& moving, const Features& movingFeatures, const Reduced& target,
                     const AffineMap& map);

} // namespace align
