#include "panes/ImageGeometryFields.h"

#include "model/KLayerI.h"
#include "model/KLayerList.h"
#include "panes/DialogUnits.h"
#include "panes/EditX.h"
#include "panes/FormRows.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

#include <cmath>
#include <limits>

namespace {

using Geometry = CImageGeometryFields;

bool FitsInt32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

// One axis of an image layer: its size and scale fields and the layer's
// values behind them.
struct Axis {
    int sizeId;
    int scaleId;
    int32_t CKLayerI::*natural;
    int32_t CKLayerI::*size;
    float CKLayerI::*scale;
    void (CKLayerI::*setSize)(int32_t, bool);
    void (CKLayerI::*setScale)(float, bool);
};

// Across, then down; with keep-aspect each follows the other.
const Axis axes[2] = {
    {Geometry::idWidth, Geometry::idScaleX, &CKLayerI::naturalWidth, &CKLayerI::width,
     &CKLayerI::scaleX, &CKLayerI::SetWidthValue, &CKLayerI::SetScaleXValue},
    {Geometry::idHeight, Geometry::idScaleY, &CKLayerI::naturalHeight, &CKLayerI::height,
     &CKLayerI::scaleY, &CKLayerI::SetHeightValue, &CKLayerI::SetScaleYValue},
};

} // namespace

bool ScaledSizeFits(int32_t natural, float scale) {
    const float size = float(natural) * scale;
    return std::isfinite(size) && size < 2147483648.0f;
}

CImageGeometryFields::Values CImageGeometryFields::Committed(const CKLayerI& layer) {
    return {true, layer.x, layer.y, layer.width, layer.height, layer.scaleX, layer.scaleY};
}

CImageGeometryFields::CImageGeometryFields(QBoxLayout* form, QWidget* parent,
                                           const CDialogUnits& dlu) {
    for (int i = 0; i < int(fields.size()); ++i)
        fields[i] = NewField(idX + i, 40, dlu, parent);
    positionLabel = AddLabelRow(form, QStringLiteral("位置　X,Y"), parent);
    AddPairRow(form, Field(idX), Field(idY), dlu);
    AddLabelRow(form, QStringLiteral("大きさ　X,Y"), parent);
    AddPairRow(form, Field(idWidth), Field(idHeight), dlu);
    AddLabelRow(form, QStringLiteral("拡大率　X,Y"), parent);
    AddPairRow(form, Field(idScaleX), Field(idScaleY), dlu);
    keepAspect = new QCheckBox(QStringLiteral("縦横比維持"), parent);
    interpolate = new QCheckBox(QStringLiteral("補間"), parent);
    checkRow = new QHBoxLayout;
    checkRow->setSpacing(dlu.X(4));
    checkRow->addWidget(keepAspect);
    checkRow->addWidget(interpolate);
    checkRow->addStretch();
    form->addLayout(checkRow);
}

CEditX* CImageGeometryFields::Field(int id) const {
    return IsField(id) ? fields[id - idX] : nullptr;
}

void CImageGeometryFields::Show(const Values& values) {
    if (values.positionKnown) {
        Field(idX)->SetInteger(values.x);
        Field(idY)->SetInteger(values.y);
    } else {
        Field(idX)->SetTextSilently(QString());
        Field(idY)->SetTextSilently(QString());
    }
    Field(idWidth)->SetInteger(values.width);
    Field(idHeight)->SetInteger(values.height);
    Field(idScaleX)->SetNumber(values.scaleX * 100);
    Field(idScaleY)->SetNumber(values.scaleY * 100);
}

void CImageGeometryFields::ShowPosition(const CKLayerI& layer) {
    Field(idX)->SetInteger(layer.x);
    Field(idY)->SetInteger(layer.y);
}

bool CImageGeometryFields::Apply(int id, CKLayerList& list, CKLayerI& layer) {
    if (id == idX || id == idY) {
        const int64_t value = Field(id)->GetInteger();
        if (!FitsInt32(value))
            return false;
        (id == idX ? layer.x : layer.y) = int32_t(value);
        list.RefreshLayerPivot(layer);
        return true;
    }
    if (!IsField(id))
        return false;
    const bool across = id == idWidth || id == idScaleX;
    const Axis& axis = axes[across ? 0 : 1];
    const Axis& other = axes[across ? 1 : 0];
    const bool keep = keepAspect->isChecked();
    const bool sizeTyped = id == axis.sizeId;
    const int64_t size = std::abs(Field(id)->GetInteger());
    float scale = 0;
    if (sizeTyped) {
        if (!FitsInt32(size))
            return false;
        const int32_t natural = layer.*axis.natural;
        scale = natural > 0 ? float(size) / float(natural) : layer.*axis.scale;
    } else {
        scale = std::fabs(float(Field(id)->GetNumber())) / 100;
        if (!ScaledSizeFits(layer.*axis.natural, scale))
            return false;
    }
    if (keep && !ScaledSizeFits(layer.*other.natural, scale))
        return false;

    if (sizeTyped) {
        (layer.*axis.setSize)(int32_t(size), keep);
        Field(axis.scaleId)->SetNumber(layer.*axis.scale * 100);
    } else {
        (layer.*axis.setScale)(scale, keep);
        Field(axis.sizeId)->SetInteger(layer.*axis.size);
    }
    if (keep) {
        Field(other.scaleId)->SetNumber(layer.*other.scale * 100);
        Field(other.sizeId)->SetInteger(layer.*other.size);
    }
    if (list.AnchorAfterResize(layer))
        ShowPosition(layer);
    return true;
}
