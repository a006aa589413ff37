#include "align/AutoAlign.h"

#include "align/FeatureMatching.h"
#include "align/FlowRefinement.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>

using namespace align;

namespace {

// Sizes of the reduced copies: the coarse search sees about a megapixel of
// each picture, the refinement the target up to this side.
constexpr double coarsePixels = 1.0e6;
constexpr double refineSide = 3200;
constexpr int coarseFeatures = 4000;

// Fewer matches than this, or a smaller share of the moving picture's
// features on the target, is no common content.
constexpr int minimumMatches = 16;
constexpr double minimumShare = 0.02;

// The mirrored picture is taken when it has this many times the consistent
// coarse matches of the picture as it is: symmetric content matches both.
constexpr double mirrorAdvantage = 1.25;

// Rounds of optical flow after the features.
constexpr int flowRounds = 2;

struct Stopped {};

// Progress and cancelling: a check at every step.
class Steps {
public:
    explicit Steps(const AutoAlignOptions& options) : options(options) {}
    void Done(double share) const {
        if (options.cancel && options.cancel->load())
            throw Stopped{};
        if (options.progress)
            options.progress(share);
    }

private:
    const AutoAlignOptions& options;
};

double Factor(const GreyPicture& picture, double pixels) {
    return std::min(1.0, std::sqrt(pixels / (double(picture.Width()) * picture.Height())));
}

// The two pictures' features, found side by side.
std::pair<Features, Features> DetectBoth(const Reduced& moving, int movingCount,
                                         const Reduced& target, int targetCount) {
    auto movingFeatures =
        std::async(std::launch::async, [&] { return Detect(moving, movingCount); });
    Features targetFeatures = Detect(target, targetCount);
    return {movingFeatures.get(), std::move(targetFeatures)};
}

double Scale(const AffineMap& map) {
    return std::sqrt(std::fabs(map.Determinant()));
}

// The first guess: features of the reduced copies matched by their
// descriptors alone and a similarity found among them.
struct Guess {
    AffineMap map;
    int matches = 0;
    double residual = 0; // target pixels
};

std::optional<Guess> CoarseGuess(const Reduced& moving, const Features& movingFeatures,
                                 const Reduced& target, const Features& targetFeatures) {
    const std::vector<PointPair> pairs = MatchAll(moving, movingFeatures, target, targetFeatures);
    const double threshold = 3 / target.factorX;
    const std::optional<RobustFit> fit = FitSimilarityRobustly(pairs, threshold);
    if (!fit || int(fit->inliers.size()) < minimumMatches / 2)
        return std::nullopt;
    const double scale = Scale(fit->map);
    if (!(scale > 1.0 / 64 && scale < 64))
        return std::nullopt;
    double sum = 0;
    for (const PointPair& pair : fit->inliers) {
        const QPointF d = fit->map.Map(pair.moving) - pair.target;
        sum += QPointF::dotProduct(d, d);
    }
    return Guess{fit->map, int(fit->inliers.size()), std::sqrt(sum / double(fit->inliers.size()))};
}

int FeatureCount(const Reduced& reduced) {
    const double pixels = double(reduced.copy.Width()) * reduced.copy.Height();
    return int(std::clamp(pixels / 400, 2000.0, 25000.0));
}

// Least squares on the pairs, dropping those far off the fit a few times.
PointFit TrimmedFit(std::vector<PointPair> pairs, bool keepAspect) {
    const PointFitOptions options{keepAspect, false};
    PointFit fit = FitPointPairs(pairs, PictureTransform{}, options);
    for (int round = 0; round < 3 && pairs.size() > size_t(minimumMatches); ++round) {
        const double limit = std::max(0.5, 2.5 * fit.rms);
        std::vector<PointPair> kept;
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (fit.residuals[i] <= limit)
                kept.push_back(pairs[i]);
        }
        if (kept.size() == pairs.size() || kept.size() < size_t(minimumMatches))
            break;
        pairs = std::move(kept);
        fit = FitPointPairs(pairs, PictureTransform{}, options);
    }
    return fit;
}

struct Refined {
    PointFit fit;
    double share = 0;
};

// Sub-pixel pairs from optical flow, a few rounds, each from the last fit.
PointFit FollowFlow(const Reduced& moving, const Reduced& target, PointFit fit, bool keepAspect,
                    const Steps& steps) {
    for (int round = 0; round < flowRounds; ++round) {
        std::vector<PointPair> pairs = FlowPairs(moving, target, ToAffine(fit.transform));
        if (pairs.size() < size_t(minimumMatches))
            break;
        fit = TrimmedFit(std::move(pairs), keepAspect);
        steps.Done(0.85 + 0.15 * (round + 1) / flowRounds);
    }
    return fit;
}

// Features of larger copies, each matched near where the guess sends it, and
// the model fitted to the consistent ones.
std::optional<Refined> Refine(const GreyPicture& moving, const GreyPicture& target,
                              const Guess& guess, bool keepAspect, const Steps& steps) {
    const double targetFactor =
        std::min(1.0, refineSide / std::max(target.Width(), target.Height()));
    const double movingFactor = std::min(1.0, targetFactor * Scale(guess.map));
    const Reduced movingCopy = Reduce(moving, movingFactor);
    const Reduced targetCopy = Reduce(target, targetFactor);
    const auto [movingFeatures, targetFeatures] = DetectBoth(
        movingCopy, FeatureCount(movingCopy), targetCopy, FeatureCount(targetCopy));
    steps.Done(0.8);
    const double radius = 6 + 3 * guess.residual * targetFactor;
    const std::vector<PointPair> pairs = MatchNear(movingCopy, movingFeatures, targetCopy,
                                                   targetFeatures, guess.map, radius);
    const std::optional<RobustFit> consistent =
        FitSimilarityRobustly(pairs, 1.5 / targetCopy.factorX);
    if (!consistent || int(consistent->inliers.size()) < minimumMatches)
        return std::nullopt;
    Refined refined{TrimmedFit(consistent->inliers, keepAspect), 0};
    const size_t matched = refined.fit.residuals.size();
    const int onTarget = FeaturesOnTarget(movingCopy, movingFeatures, targetCopy,
                                          ToAffine(refined.fit.transform));
    refined.share = onTarget > 0 ? std::min(1.0, double(matched) / onTarget) : 0;
    steps.Done(0.85);
    refined.fit = FollowFlow(movingCopy, targetCopy, refined.fit, keepAspect, steps);
    return refined;
}

// The map from the moving picture to the mirrored one.
AffineMap MirrorOf(const GreyPicture& picture) {
    return {-1, 0, 0, 1, double(picture.Width() - 1), 0};
}

AutoAlignResult Align(const QImage& movingImage, const QImage& targetImage,
                      const AutoAlignOptions& options, const Steps& steps) {
    AutoAlignResult result;
    steps.Done(0);
    GreyPicture moving = ToGrey(movingImage);
    const GreyPicture target = ToGrey(targetImage);
    steps.Done(0.05);

    const Reduced movingCoarse = Reduce(moving, Factor(moving, coarsePixels));
    const Reduced targetCoarse = Reduce(target, Factor(target, coarsePixels));
    const auto [movingFeatures, targetFeatures] =
        DetectBoth(movingCoarse, coarseFeatures, targetCoarse, coarseFeatures);
    steps.Done(0.3);
    std::optional<Guess> guess =
        CoarseGuess(movingCoarse, movingFeatures, targetCoarse, targetFeatures);
    steps.Done(0.4);

    bool mirrored = false;
    if (options.allowMirror) {
        const Reduced mirroredCoarse{Mirrored(movingCoarse.copy), movingCoarse.factorX,
                                     movingCoarse.factorY};
        const Features mirroredFeatures = Detect(mirroredCoarse, coarseFeatures);
        const std::optional<Guess> other =
            CoarseGuess(mirroredCoarse, mirroredFeatures, targetCoarse, targetFeatures);
        if (other && (!guess || other->matches > mirrorAdvantage * guess->matches)) {
            guess = other;
            mirrored = true;
        }
        steps.Done(0.5);
    }
    if (!guess)
        return result;
    if (mirrored)
        moving = Mirrored(moving);

    const std::optional<Refined> refined =
        Refine(moving, target, *guess, options.keepAspect, steps);
    if (!refined || refined->share < minimumShare)
        return result;
    AffineMap map = ToAffine(refined->fit.transform);
    if (mirrored)
        map = map.After(MirrorOf(moving));
    result.status = AutoAlignStatus::Aligned;
    result.transform = FromAffine(map);
    result.residual = refined->fit.rms;
    result.matchedShare = refined->share;
    result.matches = int(refined->fit.residuals.size());
    steps.Done(1);
    return result;
}

} // namespace

AutoAlignResult AlignPictures(const QImage& moving, const QImage& target,
                              const AutoAlignOptions& options) {
    if (moving.isNull() || target.isNull() || moving.width() < 1 || target.width() < 1) {
        AutoAlignResult empty;
        empty.status = AutoAlignStatus::EmptyPicture;
        return empty;
    }
    const Steps steps(options);
    try {
        return Align(moving, target, options, steps);
    } catch (const Stopped&) {
        AutoAlignResult stopped;
        stopped.status = AutoAlignStatus::Cancelled;
        return stopped;
    }
}

QString AutoAlignMessage(AutoAlignStatus status) {
    switch (status) {
    case AutoAlignStatus::Aligned:
        return {};
    case AutoAlignStatus::NoCommonContent:
        return QStringLiteral("重なっている部分が見つからないため、位置を合わせられません。");
    case AutoAlignStatus::Cancelled:
        return QStringLiteral("位置合わせを中止しました。");
    case AutoAlignStatus::EmptyPicture:
        return QStringLiteral("画像がないため、位置を合わせられません。");
    }
    return {};
}
