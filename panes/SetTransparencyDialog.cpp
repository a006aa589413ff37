/*
 * Shows an image-layer copy's opacity in a number field and a vertical slider, and keeps the two
 * in step. Each handler raises internal before updating the other control, so the update does not
 * bounce back. The slider maps positions to values between minimum and maximum through
 * sliderScale. The layer copy only changes on OK, which takes the field's number rather than the
 * slider's position.
 */
#include "panes/SetTransparencyDialog.h"

#include "edits/LayerEdits.h"

#include "gui/InternalUpdateAnchor.h"
#include "model/NumberText.h"
#include "panes/DialogPlacement.h"
#include "panes/DialogUnits.h"
#include "panes/EditX.h"
#include "panes/FormRows.h"
#include "panes/SliderScale.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

CSetTransparencyDialog::CSetTransparencyDialog(ImageLayerPtr layer, double minimum, double maximum,
                                               std::optional<QPoint> placement, QWidget* parent)
    : QDialog(parent), layer(std::move(layer)), minimum(minimum), maximum(maximum),
      slider(new QSlider(this)) {
    setObjectName(QStringLiteral("transparencyDialog"));
    setWindowTitle(tr("不透過率"));
    const CDialogUnits dlu(this);
    field = NewField(idOpacity, 40, dlu, this);
    sliderScale::Configure(slider);
    slider->setFixedSize(dlu.Size(20, 172));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(tr("キャンセル"), this);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(dlu.Y(6));
    for (QPushButton* button : {ok, cancel}) {
        button->setMinimumWidth(dlu.X(50));
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* fieldColumn = new QVBoxLayout;
    fieldColumn->addWidget(field);
    fieldColumn->addStretch();

    auto* form = new QHBoxLayout(this);
    form->setContentsMargins(dlu.X(8), dlu.Y(4), dlu.X(8), dlu.Y(4));
    form->setSpacing(dlu.X(8));
    form->addLayout(fieldColumn);
    form->addWidget(slider);
    form->addLayout(buttons);
    form->setSizeConstraint(QLayout::SetFixedSize);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The field is filled before the textChanged connection below is made, so this does not move
    // the slider.
    field->SetNumber(this->layer->opacity);
    {
        CInternalUpdateAnchor anchor(internal);
        slider->setValue(sliderScale::PositionFor(this->layer->opacity, minimum, maximum));
    }
    connect(slider, &QSlider::valueChanged, this, &CSetTransparencyDialog::OnSliderMoved);
    connect(field, &QLineEdit::textChanged, this, &CSetTransparencyDialog::OnTextChanged);
    PlaceInsideMainWindow(this, placement, parent ? parent->window() : nullptr);
}

void CSetTransparencyDialog::OnSliderMoved(int position) {
    if (internal > 0)
        return;
    CInternalUpdateAnchor anchor(internal);
    // A slider move overwrites the field with the value at that position, replacing any number
    // typed outside the range.
    field->SetNumber(sliderScale::ValueAt(position, minimum, maximum));
}

void CSetTransparencyDialog::OnTextChanged() {
    if (internal > 0)
        return;
    CInternalUpdateAnchor anchor(internal);
    // A typed number outside minimum to maximum moves the slider only as far as its position
    // mapping allows; the field text stays as typed.
    slider->setValue(sliderScale::PositionFor(field->GetNumber(), minimum, maximum));
}

void CSetTransparencyDialog::accept() {
    // Not clamped: 150 gives 150. A number beyond a float's range changes nothing.
    const float typed = float(field->GetNumber());
    if (std::isfinite(typed))
        ApplyImageOpacity(*layer, typed);
    QDialog::accept();
}
