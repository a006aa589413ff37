/*
 * Fill layer cloning, comparison of rectangle, colour, shape and name, and a display name that
 * falls back to a translated shape word when the name is empty.
 */
#include "model/KLayerF.h"

#include <QCoreApplication>

LayerPtr CKLayerF::Clone() const {
    return FreshCopy(*this);
}

bool CKLayerF::Equals(const CKLayer& other) const {
    if (!SameClassAs(other) || !SameRectAs(other))
        return false;
    const auto& fill = static_cast<const CKLayerF&>(other);
    return color == fill.color && ellipse == fill.ellipse && name == fill.name;
}

QString CKLayerF::GetDisplayName() const {
    if (!name.isEmpty())
        return name;
    return ellipse ? QCoreApplication::translate("CKLayerF", "楕円")
                   : QCoreApplication::translate("CKLayerF", "四角形");
}
