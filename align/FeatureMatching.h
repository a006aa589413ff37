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

// A grey copy of a picture at factorX × factorY of its size, with the mask of
// its opaque pixels (empty when all are). The copy's pixel edges meet the
// picture's at its top-left corner, so copy pixel i covers picture pixels
// i / factor - 0.5 .. (i + 1) / factor - 0.5.
struct PictureCopy {
    cv::Mat grey;
    cv::Mat mask;
    double factorX = 1;
    double factorY = 1;

    int Width() const { return grey.cols; }
    int Height() const { return grey.rows; }
    // The width of picture the copy covers.
    double CoveredWidth() const { return grey.cols / factorX; }
    QPointF ToFull(cv::Point2f p) const {
        return {(p.x + 0.5) / factorX - 0.5, (p.y + 0.5) / factorY - 0.5};
    }
    cv::Point2f FromFull(QPointF p) const {
        return {float((p.x() + 0.5) * factorX - 0.5), float((p.y() + 0.5) * factorY - 0.5)};
    }
};

// The picture in grey; with halve, at half its size (each pixel the mean of
// 2 × 2), for pictures larger than any copy the alignment needs.
PictureCopy ToGrey(const QImage& image, bool halve);
// The copy mirrored left to right: the copy of the mirrored picture, whose
// point x is the picture's point CoveredWidth() - 1 - x.
PictureCopy Mirrored(const PictureCopy& copy);
// A copy at about factor of the picture's size; the copy itself when it is no
// larger than that already.
PictureCopy Reduce(const PictureCopy& copy, double factor);

struct Features {
    std::vector<cv::KeyPoint> points;
    cv::Mat descriptors;
};

// About count oriented binary features spread over the copy's opaque pixels.
Features Detect(const PictureCopy& copy, int count);

// Pairs of features whose descriptors match each other best, clearly better
// than the next candidate; in full-size pixels.
std::vector<PointPair> MatchAll(const PictureCopy& moving, const Features& movingFeatures,
                                const PictureCopy& target, const Features& targetFeatures);

// A turn, one scale and a move found by random sampling, and the pairs it
// brings within threshold target pixels of each other.
struct RobustFit {
    AffineMap map;
    std::vector<PointPair> inliers;
};
std::optional<RobustFit> FitSimilarityRobustly(const std::vector<PointPair>& pairs,
                                               double threshold);

// How many of the moving features land on the target's opaque pixels by map.
int FeaturesOnTarget(const PictureCopy& moving, const Features& movingFeatures,
                     const PictureCopy& target, const AffineMap& map);

} // namespace align
