/*
 * Canvas cloning, comparison over rectangle, sizing mode, fixed size and colour, and a translated
 * display name. The pending-resize fields stay out of the comparison.
 */
#include "model/KLayerC.h"

#include <QCoreApplication>

LayerPtr CKLayerC::Clone() const {
    return FreshCopy(*this);
}

bool CKLayerC::Equals(const CKLayer& other) const {
    if (!SameClassAs(other) || !SameRectAs(other))
        return false;
    const auto& canvas = static_cast<const CKLayerC&>(other);
    return autoSize == canvas.autoSize && fixedWidth == canvas.fixedWidth &&
           fixedHeight == canvas.fixedHeight && color == canvas.color;
}

QString CKLayerC::GetDisplayName() const {
    return QCoreApplication::translate("CKLayerC", "キャンバス");
}
