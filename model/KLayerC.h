#pragma once

#include "model/KLayer.h"

// The canvas layer: always the one layer at index 0. It gives the composite its
// background colour and its size, fixed or computed from the other layers. Its
// base rectangle stays (0, 0, 0, 0); its extent is (0, 0, canvas size).
class CKLayerC : public CKLayer {
public:
    explicit CKLayerC(std::shared_ptr<CCacheMan> cacheMan) : CKLayer(std::move(cacheMan)) {}

    LayerPtr Clone() const override;
    bool Equals(const CKLayer& other) const override;
    int GetType() const override { return LayerTypeCanvas; }
    void SerializeRecord(CArchive& ar, bool internal) override;
    QString GetDisplayName() const override;

    bool autoSize = true;
    int32_t fixedWidth = 0;
    int32_t fixedHeight = 0;
    uint32_t color = 0x00000000;

    // A canvas-edge drag in progress: the new rectangle relative to the current
    // origin. Transient: cloned, never saved, never compared.
    bool pendingResize = false;
    int32_t pendingX = 0;
    int32_t pendingY = 0;
    int32_t pendingWidth = 0;
    int32_t pendingHeight = 0;
};
