/*
 * Turns or scales the one selected picture so that a ruler line measured over it becomes level or
 * upright, or gets a given length. Both edits change the object SelectedPictureCopy returns rather
 * than the layer in the list, let the current list re-anchor it (RotateAboutPivot or
 * AnchorAfterResize), then hand it to ReplaceSelectedLayer. Bad input is Refused, while no single
 * selected picture, or a line already straight, is Unchanged.
 */
#include "edits/MeasureEdits.h"

#include "document/OvrelaDoc.h"
#include "model/KLayerI.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double degreesPerRadian = 180.0 / std::numbers::pi;

// An angle folded into [-90, 90): lines have no head, so a turn of half a
// circle leaves them as they were.
double FoldHalfTurn(double degrees) {
    // Worked numbers: 135 gives fmod(225, 180) = 45, so -45; 90 gives 0, so -90, the lower end of
    // the range.
    double folded = std::fmod(degrees + 90.0, 180.0);
    // fmod keeps the sign of its first operand, so -100 gives -10 here and needs lifting to 170,
    // ending at 80.
    if (folded < 0)
        folded += 180.0;
    return folded - 90.0;
}

// The one selected picture, copied, for an edit that replaces it.
std::shared_ptr<CKLayerI> SelectedPictureCopy(const COvrelaDoc& doc) {
    const LayerListPtr list = doc.Current();
    // None selected, more than one, or an index past the list all give nothing.
    if (!list || list->selection.size() != 1 || list->selection.front() >= uint32_t(list->Count()))
        return nullptr;
    const auto* picture =
        dynamic_cast<const CKLayerI*>(list->layers[list->selection.front()].get());
    if (!picture)
        return nullptr;
    return std::static_pointer_cast<CKLayerI>(picture->Clone());
}

// The scale one axis needs so that a line of the components along (changed)
// and across (kept) reaches length; nothing when it cannot.
std::optional<double> AxisFactor(double along, double across, double length) {
    // Example: along 3, across 4, length 5 gives 25 - 16 = 9, so sqrt(9) / 3 = 1; a length of 4 or
    // less cannot be reached by scaling the along axis alone.
    const double squared = length * length - across * across;
    if (squared <= 0 || along == 0)
        return std::nullopt;
    return std::sqrt(squared) / std::fabs(along);
}

bool SetScales(CKLayerI& picture, double scaleX, double scaleY) {
    // Every check runs before either scale is set, so a refusal leaves the picture as it was.
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || scaleX <= 0 || scaleY <= 0 ||
        !ScaledSizeFits(picture.naturalWidth, float(scaleX)) ||
        !ScaledSizeFits(picture.naturalHeight, float(scaleY)))
        return false;
    picture.SetScaleXValue(float(scaleX), false);
    picture.SetScaleYValue(float(scaleY), false);
    return true;
}

} // namespace

double CMeasuredLine::Length() const {
    // The points are widened to double before subtracting.
    return std::hypot(double(to.x) - from.x, double(to.y) - from.y);
}

double CMeasuredLine::ScreenDegrees() const {
    return std::atan2(double(to.y) - from.y, double(to.x) - from.x) * degreesPerRadian;
}

double StraighteningTurn(const CMeasuredLine& line, LineDirection direction) {
    const double target = direction == LineDirection::Level ? 0.0 : 90.0;
    // Example: a line at 100 degrees, Level: the fold gives -80, so the turn is 80 and the line
    // ends at 180. Upright for a line at 30: the fold of -60 gives a turn of 60.
    return -FoldHalfTurn(line.ScreenDegrees() - target);
}

EditOutcome StraightenLayer(COvrelaDoc& doc, CDocView* sender, const CMeasuredLine& line,
                            LineDirection direction) {
    // Written as !(x > 0) so that a NaN length is refused too.
    if (!(line.Length() > 0))
        return EditOutcome::Refused;
    const std::shared_ptr<CKLayerI> picture = SelectedPictureCopy(doc);
    const double turn = StraighteningTurn(line, direction);
    if (!picture || turn == 0)
        return EditOutcome::Unchanged;
    // The rotation is held in hundredths of a degree, as DegreesFromHundredths reads it back
    // below.
    const float rotation = NormalizeHundredths(picture->rotation + float(turn * 100.0));
    doc.Current()->RotateAboutPivot(*picture, rotation);
    return ReplaceSelectedLayer(doc, sender, picture);
}

EditOutcome ScaleLayerToLength(COvrelaDoc& doc, CDocView* sender, const CMeasuredLine& line,
                               double length, bool keepAspect) {
    const double measured = line.Length();
    if (!(measured > 0) || !(length > 0) || !std::isfinite(length))
        return EditOutcome::Refused;
    const std::shared_ptr<CKLayerI> picture = SelectedPictureCopy(doc);
    if (!picture)
        return EditOutcome::Unchanged;
    double scaleX = picture->scaleX;
    double scaleY = picture->scaleY;
    if (keepAspect) {
        // Example: measured 200, length 50: both scales are multiplied by 0.25.
        scaleX *= length / measured;
        scaleY *= length / measured;
    } else {
        // The line in the picture's own axes: turned back by its rotation.
        const KPointF delta{line.to.x - line.from.x, line.to.y - line.from.y};
        // Turning the line back by the picture's rotation gives its components along the picture's
        // own x and y.
        const KPointF own = RotatePoint({0, 0}, delta, -DegreesFromHundredths(picture->rotation));
        // A tie goes to x.
        const bool across = std::fabs(own.x) >= std::fabs(own.y);
        const std::optional<double> factor =
            across ? AxisFactor(own.x, own.y, length) : AxisFactor(own.y, own.x, length);
        // Refused when the kept component alone already reaches the length or the changed one is
        // zero.
        if (!factor)
            return EditOutcome::Refused;
        (across ? scaleX : scaleY) *= *factor;
    }
    if (!SetScales(*picture, scaleX, scaleY))
        return EditOutcome::Refused;
    // Anchored only once both scales are set.
    doc.Current()->AnchorAfterResize(*picture);
    return ReplaceSelectedLayer(doc, sender, picture);
}
