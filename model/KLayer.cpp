/*
 * Implements the base layer. Clones clear the render mark, equality compares only the placement
 * rectangle, and bounds and hit tests use that rectangle, with the angle taken from GetRotation,
 * which is zero in the base.
 */
#include "model/KLayer.h"

#include <typeinfo>

CKLayer::CKLayer(std::shared_ptr<CCacheMan> cacheMan) : cacheMan(std::move(cacheMan)) {}

CKLayer::~CKLayer() = default;

LayerPtr CKLayer::Clone() const {
    LayerPtr copy(new CKLayer(*this));
    copy->renderMark = false;
    return copy;
}

bool CKLayer::Equals(const CKLayer& other) const {
    return SameRectAs(other);
}

bool CKLayer::SameClassAs(const CKLayer& other) const {
    // typeid of the referenced objects compares dynamic types, so a subclass never matches its
    // base.
    return typeid(*this) == typeid(other);
}

bool CKLayer::SameRectAs(const CKLayer& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
}

QRect CKLayer::GetBounds() const {
    return ClampedBox(x, y, width, height);
}

KRectF CKLayer::GetRectF() const {
    return {float(x), float(y), float(width), float(height)};
}

bool CKLayer::Contains(KPointF point) const {
    return RectContains(GetRectF(), DegreesFromHundredths(GetRotation()), point);
}
