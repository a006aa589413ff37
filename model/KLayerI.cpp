/*
 * Implements the image layer's geometry and editing. The float rectangle is natural size times
 * scale at (x, y), while width and height keep a rounded integer size that the setters keep
 * coupled to the scale. Pivots are stored in source pixels, and AnchorToPivot moves the layer back
 * onto the canvas pivot. Drags change the pending fields between BeginPendingGeometry and
 * CommitPendingGeometry.
 */
#include "model/KLayerI.h"

#include "imaging/CacheMan.h"
#include "imaging/PathNames.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

// The size typed as a negative number; the most negative one has no positive
// counterpart and gives the largest size.
int32_t Magnitude(int32_t v) {
    return v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                    : std::abs(v);
}

} // namespace

LayerPtr CKLayerI::Clone() const {
    auto copy = FreshCopy(*this);
    // FreshCopy copies every other field as it stands; this flag is cleared on every clone.
    copy->positionUndetermined = false;
    return copy;
}

LayerPtr CKLayerI::Duplicate() const {
    // With no cache manager, or when the copy fails, newKey is empty and no layer is returned.
    const std::optional<QString> newKey =
        cacheMan ? cacheMan->GetStore().CopyToNewFile(imageKey) : std::nullopt;
    if (!newKey)
        return {};
    auto copy = std::static_pointer_cast<CKLayerI>(Clone());
    copy->imageKey = *newKey;
    return copy;
}

bool CKLayerI::Equals(const CKLayer& other) const {
    if (!SameClassAs(other) || !SameRectAs(other))
        return false;
    const auto& o = static_cast<const CKLayerI&>(other);
    return name == o.name && imageKey == o.imageKey && naturalWidth == o.naturalWidth &&
           naturalHeight == o.naturalHeight && scaleX == o.scaleX && scaleY == o.scaleY &&
           interpolate == o.interpolate && opacity == o.opacity && rotation == o.rotation &&
           flipVertical == o.flipVertical && flipHorizontal == o.flipHorizontal &&
           negative == o.negative;
}

QString CKLayerI::GetDisplayName() const {
    return LeafName(name);
}

QRect CKLayerI::GetBounds() const {
    // Unturned layers report their stored integer size, which may differ from
    // the float rectangle by rounding.
    if (rotation == 0)
        return CKLayer::GetBounds();
    // Turned layers take the integer box around their four turned corner pixels.
    return CornerBounds(RotatedCorners(GetRectF(), DegreesFromHundredths(rotation)));
}

KRectF CKLayerI::GetRectF() const {
    return {float(x), float(y), naturalWidth * scaleX, naturalHeight * scaleY};
}

KRectF CKLayerI::GetPendingRectF() const {
    return {float(pendingX), float(pendingY), naturalWidth * pendingScaleX,
            naturalHeight * pendingScaleY};
}

// The pivot is kept in source-image pixels so that it stays on the same picture
// point when the layer is scaled or resized.
void CKLayerI::SetPivotAt(KPointF point) {
    const KRectF r = GetRectF();
    // The point is turned back into the unturned rectangle, and a point outside it leaves no
    // pivot. Offsets map through pixel centres: with scaleX 2 and r.x 0, canvas x 3.5 gives (3.5 +
    // 0.5) / 2 - 0.5 = 1.5.
    const KPointF p = RotatePoint(RectCentre(r), point, -DegreesFromHundredths(rotation));
    hasPivot = RectHoldsPoint(r, p);
    if (!hasPivot)
        return;
    layerPivotX = (p.x - r.x + 0.5f) / scaleX - 0.5f;
    layerPivotY = (p.y - r.y + 0.5f) / scaleY - 0.5f;
}

bool CKLayerI::GetEffectiveRotation(float& angle, bool& flipV, bool& flipH) const {
    const float b = NormalizeHundredths(rotation);
    // Turns from 179 to 181 degrees fold: 17950 gives angle -50 with both flips toggled, as two
    // flips make a half turn.
    const bool folded = 17900 <= b && b <= 18100;
    angle = folded ? b - 18000 : b;
    flipV = flipVertical != folded;
    flipH = flipHorizontal != folded;
    return folded;
}

void CKLayerI::AnchorToPivot(KPointF pivot, float degrees) {
    const KRectF r = GetRectF();
    // Inverts SetPivotAt's mapping to get the pivot's offset in the scaled rectangle. It then
    // turns that offset about the rectangle's local centre and places x and y so the turned offset
    // lands on the canvas pivot, rounded to whole pixels.
    const KPointF local{(layerPivotX + 0.5f) * scaleX - 0.5f, (layerPivotY + 0.5f) * scaleY - 0.5f};
    const KPointF turned = RotatePoint({(r.width - 1) / 2, (r.height - 1) / 2}, local, degrees);
    x = SaturatingInt(std::roundf(pivot.x - turned.x));
    y = SaturatingInt(std::roundf(pivot.y - turned.y));
}

void CKLayerI::SetScaleX(float s) {
    scaleX = s;
    width = SizeFromScale(naturalWidth * s);
}

void CKLayerI::SetScaleY(float s) {
    scaleY = s;
    height = SizeFromScale(naturalHeight * s);
}

void CKLayerI::SetWidthValue(int32_t w, bool keepAspect) {
    // The scale follows only when the natural width is positive; otherwise the old scale stays.
    width = Magnitude(w);
    if (naturalWidth > 0)
        scaleX = float(width) / float(naturalWidth);
    if (keepAspect)
        SetScaleY(scaleX);
}

void CKLayerI::SetHeightValue(int32_t h, bool keepAspect) {
    height = Magnitude(h);
    if (naturalHeight > 0)
        scaleY = float(height) / float(naturalHeight);
    if (keepAspect)
        SetScaleX(scaleY);
}

void CKLayerI::SetScaleXValue(float s, bool keepAspect) {
    SetScaleX(std::fabs(s));
    if (keepAspect)
        SetScaleY(scaleX);
}

void CKLayerI::SetScaleYValue(float s, bool keepAspect) {
    SetScaleY(std::fabs(s));
    if (keepAspect)
        SetScaleX(scaleY);
}

bool CKLayerI::CanShowLive(bool useLowRes, int64_t pixelsRealTime) const {
    // The pixel count is taken in 64 bits so that two large int32 sizes cannot overflow.
    return useLowRes || int64_t(naturalWidth) * naturalHeight <= pixelsRealTime;
}

void CKLayerI::BeginPendingGeometry() {
    // A second begin within one drag keeps the geometry captured by the first.
    if (hasPendingGeometry)
        return;
    pendingX = x;
    pendingY = y;
    pendingWidth = width;
    pendingHeight = height;
    pendingScaleX = scaleX;
    pendingScaleY = scaleY;
    hasPendingGeometry = true;
}

void CKLayerI::CommitPendingGeometry() {
    x = pendingX;
    y = pendingY;
    width = pendingWidth;
    height = pendingHeight;
    scaleX = pendingScaleX;
    scaleY = pendingScaleY;
    hasPendingGeometry = false;
}

int32_t SizeFromScale(float v) {
    const float whole = std::floor(v);
    // For 100.005 the excess 0.005 is below v/10000, about 0.01, so 100 is kept; for 100.5 it is
    // not, and ceil gives 101. Zero gives 0.
    return SaturatingInt(v / 10000 > v - whole ? whole : std::ceil(v));
}

ImageLayerPtr CreateImageLayer(const std::shared_ptr<CCacheMan>& cacheMan,
                               const std::shared_ptr<CBitmapHolder>& bitmap, const QString& path) {
    if (!cacheMan)
        return {};
    QString key;
    // A large file may still be decoding: its header gave the size.
    std::optional<QSize> size;
    if (bitmap) {
        if (const BitmapPtr stored = cacheMan->AddImage(bitmap, key))
            size = stored->Bitmap().size();
    } else {
        size = cacheMan->AddPictureFile(path, key);
    }
    // A missing or non-positive size gives no layer, so every layer built here starts with a
    // positive natural size and scale 1.
    if (!size || size->width() <= 0 || size->height() <= 0)
        return {};
    auto layer = std::make_shared<CKLayerI>(cacheMan);
    layer->width = layer->naturalWidth = size->width();
    layer->height = layer->naturalHeight = size->height();
    layer->imageKey = key;
    // A picture read from a file is named after the file; one handed over
    // in memory carries the name its source gave it.
    layer->name = bitmap ? LeafName(path) : QFileInfo(path).fileName();
    return layer;
}
