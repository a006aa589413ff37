#include "align/FeatureMatching.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace align {

namespace {

// A descriptor distance (of 256 bits) above which two features are unrelated,
// and how much better the best candidate must be than the next.
constexpr int farDistance = 80;
constexpr double ratio = 0.8;
constexpr float levelScale = 1.2f;

// Where a feature lies on the copy. The detector finds coarser features on
// reduced levels and scales their positions up from the level's corner, not
// from its pixel centres; that would shift them by up to a pixel.
cv::Point2f Centre(const cv::KeyPoint& point) {
    const float shift = 0.5f * (std::pow(levelScale, float(point.octave)) - 1);
    return point.pt + cv::Point2f(shift, shift);
}

bool Opaque(const GreyPicture& picture, cv::Point2f p) {
    const int x = int(std::lround(p.x)), y = int(std::lround(p.y));
    if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height())
        return false;
    return picture.mask.empty() || picture.mask.at<uchar>(y, x) != 0;
}

} // namespace

GreyPicture ToGrey(const QImage& image) {
    const QImage argb = image.format() == QImage::Format_ARGB32 ||
                                image.format() == QImage::Format_RGB32 ||
                                image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
    const cv::Mat bgra(argb.height(), argb.width(), CV_8UC4, const_cast<uchar*>(argb.constBits()),
                       size_t(argb.bytesPerLine()));
    GreyPicture picture;
    cv::cvtColor(bgra, picture.grey, cv::COLOR_BGRA2GRAY);
    if (argb.hasAlphaChannel()) {
        cv::Mat alpha;
        cv::extractChannel(bgra, alpha, 3);
        cv::threshold(alpha, picture.mask, 127, 255, cv::THRESH_BINARY);
        if (cv::countNonZero(picture.mask) == int(picture.mask.total()))
            picture.mask.release();
    }
    return picture;
}

GreyPicture Mirrored(const GreyPicture& picture) {
    GreyPicture mirrored;
    cv::flip(picture.grey, mirrored.grey, 1);
    if (!picture.mask.empty())
        cv::flip(picture.mask, mirrored.mask, 1);
    return mirrored;
}

Reduced Reduce(const GreyPicture& picture, double factor) {
    if (factor >= 1)
        return {picture, 1, 1};
    const cv::Size size(std::max(1, int(std::lround(picture.Width() * factor))),
                        std::max(1, int(std::lround(picture.Height() * factor))));
    Reduced reduced;
    cv::resize(picture.grey, reduced.copy.grey, size, 0, 0, cv::INTER_AREA);
    if (!picture.mask.empty()) {
        // Only copy pixels made wholly of opaque ones stay opaque.
        cv::resize(picture.mask, reduced.copy.mask, size, 0, 0, cv::INTER_AREA);
        cv::threshold(reduced.copy.mask, reduced.copy.mask, 254, 255, cv::THRESH_BINARY);
    }
    reduced.factorX = double(size.width) / picture.Width();
    reduced.factorY = double(size.height) / picture.Height();
    return reduced;
}

Features Detect(const Reduced& reduced, int count) {
    Features features;
    // Features of pictures that differ in brightness and contrast need a low
    // corner threshold.
    const cv::Ptr<cv::ORB> orb = cv::ORB::create(count, levelScale, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE,
                                                 31, 12);
    // Local contrast evened out, so that faint texture (clouds, haze) gives
    // features too.
    cv::Mat even;
    cv::createCLAHE(2.0, cv::Size(8, 8))->apply(reduced.copy.grey, even);
    orb->detectAndCompute(even, reduced.copy.mask, features.points, features.descriptors);
    return features;
}

std::vector<PointPair> MatchAll(const Reduced& moving, const Features& movingFeatures,
                                const Reduced& target, const Features& targetFeatures) {
    std::vector<PointPair> pairs;
    if (movingFeatures.points.size() < 2 || targetFeatures.points.size() < 2)
        return pairs;
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    std::vector<std::vector<cv::DMatch>> candidates;
    matcher.knnMatch(movingFeatures.descriptors, targetFeatures.descriptors, candidates, 2);
    for (const auto& c : candidates) {
        if (c.size() < 2 || c[0].distance > farDistance || c[0].distance > ratio * c[1].distance)
            continue;
        pairs.push_back({moving.ToFull(Centre(movingFeatures.points[size_t(c[0].queryIdx)])),
                         target.ToFull(Centre(targetFeatures.points[size_t(c[0].trainIdx)]))});
    }
    return pairs;
}

std::vector<PointPair> MatchNear(const Reduced& moving, const Features& movingFeatures,
                                 const Reduced& target, const Features& targetFeatures,
                                 const AffineMap& guess, double radius) {
    // The target's features in square cells as wide as the radius.
    const double cell = std::max(1.0, radius);
    const int columns = int(target.copy.Width() / cell) + 1;
    const int rows = int(target.copy.Height() / cell) + 1;
    std::vector<std::vector<int>> grid(size_t(columns) * size_t(rows));
    for (size_t i = 0; i < targetFeatures.points.size(); ++i) {
        const cv::Point2f p = Centre(targetFeatures.points[i]);
        const int gx = std::clamp(int(p.x / cell), 0, columns - 1);
        const int gy = std::clamp(int(p.y / cell), 0, rows - 1);
        grid[size_t(gy) * size_t(columns) + size_t(gx)].push_back(int(i));
    }
    std::vector<PointPair> pairs;
    for (size_t i = 0; i < movingFeatures.points.size(); ++i) {
        const QPointF full = moving.ToFull(Centre(movingFeatures.points[i]));
        const cv::Point2f expected = target.FromFull(guess.Map(full));
        const int gx = int(std::floor(expected.x / cell));
        const int gy = int(std::floor(expected.y / cell));
        int best = -1;
        int bestDistance = 256, nextDistance = 256;
        const cv::Mat query = movingFeatures.descriptors.row(int(i));
        for (int y = std::max(0, gy - 1); y <= std::min(rows - 1, gy + 1); ++y) {
            for (int x = std::max(0, gx - 1); x <= std::min(columns - 1, gx + 1); ++x) {
                for (const int j : grid[size_t(y) * size_t(columns) + size_t(x)]) {
                    const cv::Point2f d = Centre(targetFeatures.points[size_t(j)]) - expected;
                    if (d.dot(d) > radius * radius)
                        continue;
                    const int distance = int(cv::norm(query, targetFeatures.descriptors.row(j),
                                                      cv::NORM_HAMMING));
                    if (distance < bestDistance) {
                        nextDistance = bestDistance;
                        bestDistance = distance;
                        best = j;
                    } else if (distance < nextDistance) {
                        nextDistance = distance;
                    }
                }
            }
        }
        if (best < 0 || bestDistance > farDistance || bestDistance > ratio * nextDistance)
            continue;
        pairs.push_back({full, target.ToFull(Centre(targetFeatures.points[size_t(best)]))});
    }
    return pairs;
}

std::optional<RobustFit> FitSimilarityRobustly(const std::vector<PointPair>& pairs,
                                               double threshold) {
    if (pairs.size() < 3)
        return std::nullopt;
    std::vector<cv::Point2f> from, to;
    for (const PointPair& pair : pairs) {
        from.emplace_back(float(pair.moving.x()), float(pair.moving.y()));
        to.emplace_back(float(pair.target.x()), float(pair.target.y()));
    }
    std::vector<uchar> inlying;
    const cv::Mat m =
        cv::estimateAffinePartial2D(from, to, inlying, cv::RANSAC, threshold, 4000, 0.999, 10);
    if (m.empty())
        return std::nullopt;
    RobustFit fit;
    fit.map = {m.at<double>(0, 0), m.at<double>(0, 1), m.at<double>(1, 0),
               m.at<double>(1, 1), m.at<double>(0, 2), m.at<double>(1, 2)};
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (inlying[i])
            fit.inliers.push_back(pairs[i]);
    }
    return fit;
}

int FeaturesOnTarget(const Reduced& moving, const Features& movingFeatures, const Reduced& target,
                     const AffineMap& map) {
    int count = 0;
    for (const cv::KeyPoint& point : movingFeatures.points) {
        if (Opaque(target.copy, target.FromFull(map.Map(moving.ToFull(Centre(point))))))
            ++count;
    }
    return count;
}

} // namespace align
