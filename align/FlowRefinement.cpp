#include "align/FlowRefinement.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>

namespace align {

namespace {

// The flow window, and the margin kept from the edge of the overlap so that
// no window reaches past it.
constexpr int window = 21;
constexpr int margin = window;
constexpr int corners = 1500;

// The copy-to-copy map: moving copy pixels to target copy pixels.
cv::Mat CopyMap(const PictureCopy& moving, const PictureCopy& target, const AffineMap& guess) {
    const AffineMap toFull{
        1 / moving.factorX,        0, 0, 1 / moving.factorY, 0.5 / moving.factorX - 0.5,
        0.5 / moving.factorY - 0.5};
    const AffineMap fromFull{target.factorX,
                             0,
                             0,
                             target.factorY,
                             0.5 * target.factorX - 0.5,
                             0.5 * target.factorY - 0.5};
    const AffineMap m = fromFull.After(guess).After(toFull);
    return (cv::Mat_<double>(2, 3) << m.a, m.b, m.tx, m.c, m.d, m.ty);
}

// Where the moving copy lies opaque on the target copy's opaque pixels, kept
// away from the overlap's edge.
cv::Mat Overlap(const PictureCopy& moving, const PictureCopy& target, const cv::Mat& map) {
    const cv::Mat opaque =
        moving.mask.empty() ? cv::Mat(moving.grey.size(), CV_8U, cv::Scalar(255)) : moving.mask;
    cv::Mat overlap;
    cv::warpAffine(opaque, overlap, map, target.grey.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT,
                   cv::Scalar(0));
    if (!target.mask.empty())
        cv::bitwise_and(overlap, target.mask, overlap);
    cv::erode(overlap, overlap, cv::getStructuringElement(cv::MORPH_RECT, {2 * margin + 1, 1}));
    cv::erode(overlap, overlap, cv::getStructuringElement(cv::MORPH_RECT, {1, 2 * margin + 1}));
    return overlap;
}

// The drawn moving copy with the target's mean and spread over the overlap,
// so that the flow does not take a change of brightness for a move.
void MatchBrightness(cv::Mat& drawn, const cv::Mat& target, const cv::Mat& overlap) {
    cv::Scalar drawnMean, drawnSpread, targetMean, targetSpread;
    cv::meanStdDev(drawn, drawnMean, drawnSpread, overlap);
    cv::meanStdDev(target, targetMean, targetSpread, overlap);
    if (drawnSpread[0] < 1e-3)
        return;
    const double gain = targetSpread[0] / drawnSpread[0];
    drawn.convertTo(drawn, -1, gain, targetMean[0] - gain * drawnMean[0]);
}

} // namespace

std::vector<PointPair> FlowPairs(const PictureCopy& moving, const PictureCopy& target,
                                 const AffineMap& guess, int levels) {
    std::vector<PointPair> pairs;
    const cv::Mat map = CopyMap(moving, target, guess);
    const cv::Mat overlap = Overlap(moving, target, map);
    if (cv::countNonZero(overlap) == 0)
        return pairs;
    cv::Mat drawn;
    cv::warpAffine(moving.grey, drawn, map, target.grey.size(), cv::INTER_LINEAR,
                   cv::BORDER_REPLICATE);
    MatchBrightness(drawn, target.grey, overlap);

    std::vector<cv::Point2f> onTarget;
    cv::goodFeaturesToTrack(target.grey, onTarget, corners, 0.005, 8, overlap, 5);
    if (onTarget.empty())
        return pairs;
    std::vector<cv::Point2f> onDrawn;
    std::vector<uchar> found;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(
        target.grey, drawn, onTarget, onDrawn, found, error, cv::Size(window, window), levels,
        cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, 0.003));
    cv::Mat back;
    cv::invertAffineTransform(map, back);
    for (size_t i = 0; i < onTarget.size(); ++i) {
        if (!found[i])
            continue;
        const cv::Point2f d = onDrawn[i];
        const cv::Point2f m(float(back.at<double>(0, 0) * d.x + back.at<double>(0, 1) * d.y +
                                  back.at<double>(0, 2)),
                            float(back.at<double>(1, 0) * d.x + back.at<double>(1, 1) * d.y +
                                  back.at<double>(1, 2)));
        pairs.push_back({moving.ToFull(m), target.ToFull(onTarget[i])});
    }
    return pairs;
}

} // namespace align
