#include "align/AutoAlign.h"

#include <QCoreApplication>

#include "align/FeatureMatching.h"
#include "align/FlowRefinement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <optional>

using namespace align;

namespace {

// Sizes of the reduced copies: the coarse search sees about a megapixel of
// each picture; optical flow then follows the target's corners on copies up
// to these sides, in turn.
constexpr double coarsePixels = 1.0e6;
constexpr int coarseFeatures = 4000;
constexpr std::array<double, 2> flowSides = {1200, 2000};
// Pyramid levels of the flow: the first guess may be a few pixels off.
constexpr std::array<int, 2> flowLevels = {3, 1};

// Fewer consistent coarse matches than this, or a smaller share of the moving
// picture's features on the target, is no common content.
constexpr int minimumMatches = 16;
constexpr double minimumShare = 0.02;

// The mirrored picture is taken when it has this many times the consistent
// coarse matches of the picture as it is: symmetric content matches both.
constexpr double mirrorAdvantage = 1.25;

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

// The factor that makes a picture of size about pixels large.
double Factor(QSize size, double pixels) {
    return std::min(1.0, std::sqrt(pixels / (double(size.width()) * size.height())));
}

// Pictures larger than twice any flow copy are first halved in grey.
bool Halve(QSize size) {
    return std::max(size.width(), size.height()) >= 2 * flowSides.back();
}

// The two pictures' features, found side by side.
std::pair<Features, Features> DetectBoth(const PictureCopy& moving, int movingCount,
                                         const PictureCopy& target, int targetCount) {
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
    double share = 0;             // of the moving features that land on the target
    std::vector<PointPair> pairs; // every descriptor match, consistent or not
    double threshold = 0;         // target pixels
};

std::optional<Guess> CoarseGuess(const PictureCopy& moving, const Features& movingFeatures,
                                 const PictureCopy& target, const Features& targetFeatures) {
    const std::vector<PointPair> pairs = MatchAll(moving, movingFeatures, target, targetFeatures);
    const double threshold = 3 / target.factorX;
    const std::optional<RobustFit> fit = FitSimilarityRobustly(pairs, threshold);
    if (!fit || int(fit->inliers.size()) < minimumMatches)
        return std::nullopt;
    const double scale = Scale(fit->map);
    if (!(scale > 1.0 / 64 && scale < 64))
        return std::nullopt;
    const int onTarget = FeaturesOnTarget(moving, movingFeatures, target, fit->map);
    const int matches = int(fit->inliers.size());
    return Guess{fit->map, matches, onTarget > 0 ? std::min(1.0, double(matches) / onTarget) : 0,
                 pairs, threshold};
}

// The descriptor matches that the final map keeps consistent, and their share
// of the moving features that it lands on the target.
void CountMatches(Guess& guess, const AffineMap& map, const PictureCopy& moving,
                  const Features& movingFeatures, const PictureCopy& target) {
    int matches = 0;
    for (const PointPair& pair : guess.pairs) {
        const QPointF d = map.Map(pair.moving) - pair.target;
        matches += std::hypot(d.x(), d.y()) <= guess.threshold;
    }
    const int onTarget = FeaturesOnTarget(moving, movingFeatures, target, map);
    guess.matches = matches;
    guess.share = onTarget > 0 ? std::min(1.0, double(matches) / onTarget) : 0;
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

// Sub-pixel pairs from optical flow on larger and larger copies, each round
// from the last fit.
PointFit FollowFlow(const PictureCopy& moving, const PictureCopy& target, QSize targetSize,
                    const Guess& guess, bool keepAspect, const Steps& steps) {
    PointFit fit;
    fit.transform = FromAffine(guess.map);
    for (size_t round = 0; round < flowSides.size(); ++round) {
        const double targetFactor =
            std::min(1.0, flowSides[round] / std::max(targetSize.width(), targetSize.height()));
        const double movingFactor = std::min(1.0, targetFactor * fit.transform.scaleX);
        std::vector<PointPair> pairs =
            FlowPairs(Reduce(moving, movingFactor), Reduce(target, targetFactor),
                      ToAffine(fit.transform), flowLevels[round]);
        if (pairs.size() < size_t(minimumMatches))
            break;
        fit = TrimmedFit(std::move(pairs), keepAspect);
        steps.Done(0.5 + 0.5 * double(round + 1) / flowSides.size());
    }
    return fit;
}

// The map from the moving picture to the mirrored one.
AffineMap MirrorOf(const PictureCopy& copy) {
    return {-1, 0, 0, 1, copy.CoveredWidth() - 1, 0};
}

AutoAlignResult Align(const QImage& movingImage, const QImage& targetImage,
                      const AutoAlignOptions& options, const Steps& steps) {
    AutoAlignResult result;
    steps.Done(0);
    PictureCopy moving = ToGrey(movingImage, Halve(movingImage.size()));
    const PictureCopy target = ToGrey(targetImage, Halve(targetImage.size()));
    steps.Done(0.05);

    const PictureCopy movingCoarse = Reduce(moving, Factor(movingImage.size(), coarsePixels));
    const PictureCopy targetCoarse = Reduce(target, Factor(targetImage.size(), coarsePixels));
    const auto [movingFeatures, targetFeatures] =
        DetectBoth(movingCoarse, coarseFeatures, targetCoarse, coarseFeatures);
    steps.Done(0.3);
    // The mirrored picture's features are found beside the matching of the
    // picture as it is.
    const PictureCopy mirroredCoarse = options.allowMirror ? Mirrored(movingCoarse) : PictureCopy{};
    auto detectingMirrored = std::async(std::launch::async, [&] {
        return options.allowMirror ? Detect(mirroredCoarse, coarseFeatures) : Features{};
    });
    std::optional<Guess> guess =
        CoarseGuess(movingCoarse, movingFeatures, targetCoarse, targetFeatures);
    const Features mirroredFeatures = detectingMirrored.get();
    steps.Done(0.4);

    bool mirrored = false;
    if (options.allowMirror) {
        std::optional<Guess> other =
            CoarseGuess(mirroredCoarse, mirroredFeatures, targetCoarse, targetFeatures);
        if (other && (!guess || other->matches > mirrorAdvantage * guess->matches)) {
            guess = std::move(other);
            mirrored = true;
        }
        steps.Done(0.5);
    }
    if (!guess)
        return result;
    if (mirrored)
        moving = Mirrored(moving);

    if (guess->share < minimumShare)
        return result;
    const PointFit fit =
        FollowFlow(moving, target, targetImage.size(), *guess, options.keepAspect, steps);
    AffineMap map = ToAffine(fit.transform);
    CountMatches(*guess, map, mirrored ? mirroredCoarse : movingCoarse,
                 mirrored ? mirroredFeatures : movingFeatures, targetCoarse);
    if (mirrored)
        map = map.After(MirrorOf(moving));
    result.status = AutoAlignStatus::Aligned;
    result.transform = FromAffine(map);
    result.residual = fit.rms;
    result.matchedShare = guess->share;
    result.matches = guess->matches;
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
        return QCoreApplication::translate(
            "AutoAlign", "重なっている部分が見つからないため、位置を合わせられません。");
    case AutoAlignStatus::Cancelled:
        return QCoreApplication::translate("AutoAlign", "位置合わせを中止しました。");
    case AutoAlignStatus::EmptyPicture:
        return QCoreApplication::translate("AutoAlign", "画像がないため、位置を合わせられません。");
    }
    return {};
}
