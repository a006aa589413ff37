#pragma once

#include "model/Geometry.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

class CArchive;
class CCacheMan;

// Type codes stored in project files and layer blocks; they pick the class to build.
enum LayerType : int {
    LayerTypeCanvas = 0,
    LayerTypeImage = 1,
    LayerTypeFill = 2,
};

// Base of every layer: the placement rectangle, the document's cache manager and
// the transient render mark. A layer placed in a layer-list snapshot is never
// changed by an edit of another snapshot; edits work on a Clone.
class CKLayer {
public:
    explicit CKLayer(std::shared_ptr<CCacheMan> cacheMan);
    virtual ~CKLayer();

    virtual std::shared_ptr<CKLayer> Clone() const;
    // A copy that owns its own resources (an image layer copies its picture file).
    virtual std::shared_ptr<CKLayer> Duplicate() const { return Clone(); }
    virtual bool Equals(const CKLayer& other) const;
    virtual int GetType() const { return -1; }
    // Reads or writes the layer's record; internal mode names pictures by store
    // key instead of embedding them.
    virtual void SerializeRecord(CArchive& ar, bool internal);
    virtual QString GetDisplayName() const { return {}; }

    virtual bool HasPendingGeometry() const { return false; }
    virtual void ClearPendingGeometry() {}
    virtual QRect GetBounds() const;
    virtual KRectF GetRectF() const;
    virtual KRectF GetPendingRectF() const { return GetRectF(); }
    virtual float GetRotation() const { return 0; }

    virtual void SetPivotAt(KPointF /*point*/) {}
    virtual void ClearPivot() {}
    virtual bool HasPivot() const { return false; }

    // Is the canvas point inside the layer, its rotation taken into account?
    bool Contains(KPointF point) const;

    std::shared_ptr<CCacheMan> cacheMan;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Scratch copy of the selection, and the mark of the layers a render pass draws.
    bool renderMark = false;
    // A hidden layer stays in the stack but is not drawn, exported or copied as a
    // picture. Saved in the extension block, not in the layer's record; the
    // canvas is never hidden.
    bool hidden = false;
    // What hidden was before a solo, so that ending the solo brings it back.
    bool hiddenBeforeSolo = false;

protected:
    CKLayer(const CKLayer&) = default;
    CKLayer& operator=(const CKLayer&) = default;
    // A copy of the same class with the render mark cleared, for Clone.
    template <class Layer> static std::shared_ptr<Layer> FreshCopy(const Layer& source) {
        auto copy = std::make_shared<Layer>(source);
        copy->renderMark = false;
        return copy;
    }
    bool SameClassAs(const CKLayer& other) const;
    bool SameRectAs(const CKLayer& other) const;
};

using LayerPtr = std::shared_ptr<CKLayer>;
