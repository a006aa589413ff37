#include "align/FeatureMatching.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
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

bool Opaque(const PictureCopy& copy, cv::Point2f p) {
    const int x = int(std::lround(p.x)), y = int(std::lround(p.y));
    if (x < 0 || y < 0 || x >= copy.Width() || y >= copy.Height())
        return false;
    return copy.mask.empty() || copy.mask.at<uchar>(y, x) != 0;
}

// B, G, R in memory; luma weights in 1/256.
inline int Luma(const uchar* bgra) {
    return 29 * bgra[0] + 150 * bgra[1] + 77 * bgra[2];
}

} // namespace

PictureCopy ToGrey(const QImage& image, bool halve) {
    const QImage argb = image.format() == QImage::Format_ARGB32 ||
                                image.format() == QImage::Format_RGB32 ||
                                image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
    const bool alpha = argb.format() != QImage::Format_RGB32;
    const int step = halve && argb.width() >= 2 && argb.height() >= 2 ? 2 : 1;
    const int width = argb.width() / step, height = argb.height() / step;
    PictureCopy copy;
    copy.factorX = copy.factorY = 1.0 / step;
    copy.grey.create(height, width, CV_8U);
    if (alpha)
        copy.mask.create(height, width, CV_8U);
    std::atomic<bool> transparent = false;
    // Rows in parallel: a large photo has tens of millions of pixels.
    cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& rows) {
        bool any = false;
        for (int y = rows.start; y < rows.end; ++y) {
            const uchar* top = argb.constScanLine(y * step);
            const uchar* bottom = argb.constScanLine(y * step + step - 1);
            uchar* grey = copy.grey.ptr<uchar>(y);
            uchar* mask = alpha ? copy.mask.ptr<uchar>(y) : nullptr;
            for (int x = 0; x < width; ++x, top += 4 * step, bottom += 4 * step) {
                int sum = Luma(top);
                int least = top[3];
                if (step == 2) {
                    sum += Luma(top + 4) + Luma(bottom) + Luma(bottom + 4);
                    least = std::min({least, int(top[7]), int(bottom[3]), int(bottom[7])});
                }
                grey[x] = uchar((sum + 128 * step * step) / (256 * step * step));
                if (mask) {
                    mask[x] = least >= 128 ? 255 : 0;
                    any |= least < 128;
                }
            }
        }
        if (any)
            transparent = true;
    });
    if (!transparent)
        copy.mask.release();
    return copy;
}

PictureCopy Mirrored(const PictureCopy& copy) {
    // New pixels: a copy's matrices share the pixels of the copy they came from.
    PictureCopy mirrored;
    mirrored.factorX = copy.factorX;
    mirrored.factorY = copy.factorY;
    cv::flip(copy.grey, mirrored.grey, 1);
    if (!copy.mask.empty())
        cv::flip(copy.mask, mirrored.mask, 1);
    return mirrored;
}

PictureCopy Reduce(const PictureCopy& copy, double factor) {
    const double relative = std::min(factor / copy.factorX, factor / copy.factorY);
    if (relative >= 1)
        return copy;
    const cv::Size size(std::max(1, int(std::lround(copy.Width() * relative))),
                        std::max(1, int(std::lround(copy.Height() * relative))));
    PictureCopy reduced;
    cv::resize(copy.grey, reduced.grey, size, 0, 0, cv::INTER_AREA);
    if (!copy.mask.empty()) {
        // Only copy pixels made wholly of opaque ones stay opaque.
        cv::resize(copy.mask, reduced.mask, size, 0, 0, cv::INTER_AREA);
        cv::threshold(reduced.mask, reduced.mask, 254, 255, cv::THRESH_BINARY);
    }
    reduced.factorX = copy.factorX * size.width / copy.Width();
    reduced.factorY = copy.factorY * size.height / copy.Height();
    return reduced;
}

Features Detect(const PictureCopy& copy, int count) {
    Features features;
    // Features of pictures that differ in brightness and contrast need a low
    // corner threshold.
    const cv::Ptr<cv::ORB> orb =
        cv::ORB::create(count, levelScale, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
    // Local contrast evened out, so that faint texture (clouds, haze) gives
    // features too.
    cv::Mat even;
    cv::createCLAHE(2.0, cv::Size(8, 8))->apply(copy.grey, even);
    orb->detectAndCompute(even, copy.mask, features.points, features.descriptors);
    return features;
}

std::vector<PointPair> MatchAll(const PictureCopy& moving, const Features& movingFeatures,
                                const PictureCopy& target, const Features& targetFeatures) {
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

int FeaturesOnTarget(const PictureCopy& moving, const Features& movingFeatures,
                     const PictureCopy& target, const AffineMap& map) {
    int count = 0;
    for (const cv::KeyPoint& point : movingFeatures.points) {
        if (Opaque(target, target.FromFull(map.Map(moving.ToFull(Centre(point))))))
            ++count;
    }
    return count;
}

} // namespace align
