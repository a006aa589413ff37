#pragma once

#include "model/KLayer.h"

// A rectangle, or the ellipse inscribed in it, filled with one ARGB colour. The
// base rectangle is the exact drawing rectangle; transparency is the colour's alpha.
class CKLayerF : public CKLayer {
public:
    explicit CKLayerF(std::shared_ptr<CCacheMan> cacheMan) : CKLayer(std::move(cacheMan)) {}

    LayerPtr Clone() const override;
    bool Equals(const CKLayer& other) const override;
    int GetType() const override { return LayerTypeFill; }
    void SerializeRecord(CArchive& ar, bool internal) override;
    QString GetDisplayName() const override;

    uint32_t color = 0x80000000;
    bool ellipse = false;
    QString name;
};
