/*
 * Builds and drives the six geometry fields shared by the property pane and the size dialog. Their
 * ids run in order from idX to idScaleY, so each is stored at id − idX, and small helpers map an
 * id to its axis and to that axis's size or scale field. Apply hands the typed number to the
 * matching LayerEdits function, then rewrites the fields that follow from it, and the position
 * when the layer moved; Show and ShowPosition fill the fields through the setters that do not
 * report.
 */
#include "panes/ImageGeometryFields.h"

#include "edits/LayerEdits.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"
#include "panes/DialogUnits.h"
#include "panes/EditX.h"
#include "panes/FormRows.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>

#include <cmath>
#include <limits>

namespace {

using Geometry = CImageGeometryFields;

Axis AxisOf(int id) {
    // Any id other than X, width and scale X counts as Down, ids outside the fields included.
    return id == Geometry::idX || id == Geometry::idWidth || id == Geometry::idScaleX ? Axis::Across
                                                                                      : Axis::Down;
}

// The size and scale fields of an axis.
int SizeField(Axis axis) {
    return axis == Axis::Across ? Geometry::idWidth : Geometry::idHeight;
}
int ScaleField(Axis axis) {
    return axis == Axis::Across ? Geometry::idScaleX : Geometry::idScaleY;
}
Axis Other(Axis axis) {
    return axis == Axis::Across ? Axis::Down : Axis::Across;
}

} // namespace

CImageGeometryFields::Values CImageGeometryFields::Committed(const CKLayerI& layer) {
    // A committed layer always has a known position.
    return {true, layer.x, layer.y, layer.width, layer.height, layer.scaleX, layer.scaleY};
}

CImageGeometryFields::CImageGeometryFields(QBoxLayout* form, QWidget* parent,
                                           const CDialogUnits& dlu) {
    // Index 0 holds idX and index 5 idScaleY, each field 40 units wide or as wide as a percentage
    // needs.
    for (int i = 0; i < int(fields.size()); ++i)
        fields[i] = NewField(idX + i, 40, dlu, parent);
    positionLabel =
        AddLabelRow(form, QCoreApplication::translate("CImageGeometryFields", "位置　X,Y"), parent);
    AddPairRow(form, Field(idX), Field(idY), dlu);
    AddLabelRow(form, QCoreApplication::translate("CImageGeometryFields", "大きさ　X,Y"), parent);
    AddPairRow(form, Field(idWidth), Field(idHeight), dlu);
    AddLabelRow(form, QCoreApplication::translate("CImageGeometryFields", "拡大率　X,Y"), parent);
    AddPairRow(form, Field(idScaleX), Field(idScaleY), dlu);
    keepAspect =
        new QCheckBox(QCoreApplication::translate("CImageGeometryFields", "縦横比維持"), parent);
    interpolate =
        new QCheckBox(QCoreApplication::translate("CImageGeometryFields", "補間"), parent);
    checkRow = new QHBoxLayout;
    checkRow->setSpacing(dlu.X(4));
    checkRow->addWidget(keepAspect);
    checkRow->addWidget(interpolate);
    checkRow->addStretch();
    form->addLayout(checkRow);
}

CEditX* CImageGeometryFields::Field(int id) const {
    // Null for ids outside the six; the other members look up only the six ids.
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
    // Scales are held as factors and shown as percentages: 1.5 shows as 150.000000.
    Field(idScaleX)->SetNumber(values.scaleX * 100);
    Field(idScaleY)->SetNumber(values.scaleY * 100);
}

void CImageGeometryFields::ShowPosition(const CKLayerI& layer) {
    Field(idX)->SetInteger(layer.x);
    Field(idY)->SetInteger(layer.y);
}

bool CImageGeometryFields::Apply(int id, CKLayerList& list, CKLayerI& layer) {
    if (!IsField(id))
        return false;
    const QPoint before(layer.x, layer.y);
    const Axis axis = AxisOf(id);
    const bool keep = keepAspect->isChecked();
    // A position edit returns what ApplyImagePosition gives and rewrites no other field.
    if (id == idX || id == idY)
        return ApplyImagePosition(list, layer, axis, Field(id)->GetInteger());
    // A typed id equal to its axis's size field is a size, read as an integer; otherwise it is a
    // scale, read as a number.
    const bool fits = id == SizeField(axis)
                          ? ApplyImageSize(list, layer, axis, Field(id)->GetInteger(), keep)
                          : ApplyImageScale(list, layer, axis, Field(id)->GetNumber(), keep);
    // When the value does not fit, the other fields keep what they showed.
    if (!fits)
        return false;
    ShowFollowing(id, layer, keep);
    // The position fields are rewritten only when the apply moved the layer from the point taken
    // before it.
    if (QPoint(layer.x, layer.y) != before)
        ShowPosition(layer);
    return true;
}

void CImageGeometryFields::ShowFollowing(int typedId, const CKLayerI& layer, bool keepAspect) {
    // X and Y have no followers, so position ids return here.
    if (typedId == idX || typedId == idY)
        return;
    const Axis axis = AxisOf(typedId);
    // size chooses the field written: typing width (axis Across) rewrites scale X, and typing
    // scale Y rewrites height.
    const auto show = [&](Axis which, bool size) {
        const bool across = which == Axis::Across;
        if (size)
            Field(SizeField(which))->SetInteger(across ? layer.width : layer.height);
        else
            Field(ScaleField(which))->SetNumber((across ? layer.scaleX : layer.scaleY) * 100);
    };
    // The field of the same axis that was not typed follows, and with
    // keep-aspect the other axis's two.
    show(axis, typedId != SizeField(axis));
    // So typing width with keep-aspect also rewrites scale Y and height; the typed field itself is
    // never rewritten.
    if (keepAspect) {
        show(Other(axis), false);
        show(Other(axis), true);
    }
}
