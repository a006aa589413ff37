#include "edits/Snapping.h"

#include "edits/HandleResize.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// An edge or the centre of the dragged box on one axis, and how far it moves
// for each canvas pixel the pointer moves.
struct Feature {
    double position = 0;
    double rate = 1;
};

struct AxisSnap {
    int shift = 0;
    std::vector<double> guides;
};

void AddBox(std::vector<double>& xs, std::vector<double>& ys, const QRect& box) {
    const double left = box.x();
    const double top = box.y();
    xs.insert(xs.end(), {left, left + box.width() / 2.0, left + box.width()});
    ys.insert(ys.end(), {top, top + box.height() / 2.0, top + box.height()});
}

// The features of one axis: for a move all three; for a resize the edge the
// handle drags (near or far) and the centre at half its rate.
std::vector<Feature> FeaturesOf(double start, double length, bool movesNear, bool movesFar) {
    const double centre = start + length / 2;
    if (!movesNear && !movesFar)
        return {};
    if (movesNear && movesFar)
        return {{start}, {start + length}, {centre}};
    return {{movesNear ? start : start + length}, {centre, 0.5}};
}

AxisSnap SnapAxis(const std::vector<Feature>& features, const std::vector<double>& targets,
                  double reach) {
    std::optional<double> best; // the distance the feature itself has to move
    double bestShift = 0;
    for (const Feature& feature : features) {
        for (const double target : targets) {
            const double distance = target - feature.position;
            if (std::abs(distance) > reach || (best && std::abs(distance) >= std::abs(*best)))
                continue;
            best = distance;
            bestShift = distance / feature.rate;
        }
    }
    AxisSnap result;
    if (!best)
        return result;
    result.shift = int(std::lround(bestShift));
    // Every line some feature lies on once shifted is drawn.
    for (const double target : targets) {
        for (const Feature& feature : features) {
            if (std::abs(feature.position + feature.rate * result.shift - target) < 0.5) {
                result.guides.push_back(target);
                break;
            }
        }
    }
    return result;
}

bool Dragged(const std::vector<int>& dragged, int index) {
    return std::find(dragged.begin(), dragged.end(), index) != dragged.end();
}

} // namespace

CSnapTargets SnapTargetsOf(const CKLayerList& list, const std::vector<int>& dragged) {
    CSnapTargets targets;
    if (list.layers.empty())
        return targets;
    if (!Dragged(dragged, 0))
        AddBox(targets.xs, targets.ys, QRect(QPoint(0, 0), list.GetCanvasSize()));
    for (int i = 1; i < list.Count(); ++i) {
        if (!list.layers[i]->hidden && !Dragged(dragged, i))
            AddBox(targets.xs, targets.ys, list.layers[i]->GetBounds());
    }
    return targets;
}

CSnapResult Snap(const CKLayerList& list, const CSnapRequest& request) {
    if (!request.on || request.reach <= 0)
        return {};
    const CSnapTargets targets = SnapTargetsOf(list, request.dragged);
    const int code = request.handleCode;
    const bool move = code == 0;
    const bool left =
        move || code == HandleLeft || code == HandleTopLeft || code == HandleBottomLeft;
    const bool right =
        move || code == HandleRight || code == HandleTopRight || code == HandleBottomRight;
    const bool top = move || code == HandleTop || code == HandleTopLeft || code == HandleTopRight;
    const bool bottom =
        move || code == HandleBottom || code == HandleBottomLeft || code == HandleBottomRight;
    const QRect& box = request.box;
    const AxisSnap x =
        SnapAxis(FeaturesOf(box.x(), box.width(), left, right), targets.xs, request.reach);
    const AxisSnap y =
        SnapAxis(FeaturesOf(box.y(), box.height(), top, bottom), targets.ys, request.reach);
    return {QPoint(x.shift, y.shift), x.guides, y.guides};
}
