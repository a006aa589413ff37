/*
 * Edits the geometry and interpolation of an image-layer copy in a fixed-size dialog. The fields
 * are filled under an internal-update anchor. Each field's textChanged then applies that one field
 * to the copy, using the list for the pivot. If a value is rejected, the committed values are
 * shown again. The interpolation box changes the copy as soon as it is clicked, and keep-aspect is
 * only read when OK is pressed.
 */
#include "panes/ResizeLayerIDialog.h"

#include "edits/LayerEdits.h"
#include "gui/InternalUpdateAnchor.h"
#include "panes/DialogPlacement.h"
#include "panes/DialogUnits.h"
#include "panes/EditX.h"
#include "panes/ImageGeometryFields.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

CResizeLayerIDialog::CResizeLayerIDialog(LayerListPtr list, ImageLayerPtr layer, bool keepAspect,
                                         std::optional<QPoint> placement, QWidget* parent)
    : QDialog(parent), list(std::move(list)), layer(std::move(layer)), keepAspect(keepAspect) {
    setObjectName(QStringLiteral("resizeDialog"));
    setWindowTitle(tr("大きさ"));
    const CDialogUnits dlu(this);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(dlu.X(8), dlu.Y(8), dlu.X(8), dlu.Y(7));
    form->setSpacing(dlu.Y(1));
    fields = std::make_unique<CImageGeometryFields>(form, this, dlu);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(dlu.X(4));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(tr("キャンセル"), this);
    for (QPushButton* button : {ok, cancel}) {
        button->setMinimumWidth(dlu.X(40));
        buttons->addWidget(button);
    }
    buttons->addStretch();
    form->addSpacing(dlu.Y(8));
    form->addLayout(buttons);
    form->setSizeConstraint(QLayout::SetFixedSize);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    {
        // While internal is raised, OnFieldChanged ignores the textChanged signals caused by
        // filling the fields.
        CInternalUpdateAnchor anchor(internal);
        fields->Show(CImageGeometryFields::Committed(*this->layer));
        fields->Interpolate()->setChecked(this->layer->interpolate);
        fields->KeepAspect()->setChecked(keepAspect);
    }
    // Every field id from idX through idScaleY gets the same handler, with its own id captured.
    for (int id = CImageGeometryFields::idX; id <= CImageGeometryFields::idScaleY; ++id) {
        connect(fields->Field(id), &QLineEdit::textChanged, this,
                [this, id] { OnFieldChanged(id); });
    }
    connect(fields->Interpolate(), &QCheckBox::clicked, this,
            [this](bool on) { ApplyImageFlag(*this->layer, ImageFlag::Interpolate, on); });
    PlaceInsideMainWindow(this, placement, parent ? parent->window() : nullptr);
}

CResizeLayerIDialog::~CResizeLayerIDialog() = default;

void CResizeLayerIDialog::OnFieldChanged(int id) {
    if (internal > 0)
        return;
    // Raising internal here stops Show's own textChanged signals from re-entering OnFieldChanged
    // and applying the values a second time.
    CInternalUpdateAnchor anchor(internal);
    // A value that does not fit leaves the layer as it was, and the field says so.
    if (!fields->Apply(id, *list, *layer))
        fields->Show(CImageGeometryFields::Committed(*layer));
}

void CResizeLayerIDialog::accept() {
    // Pressing Cancel leaves keepAspect at the value passed to the constructor.
    keepAspect = fields->KeepAspect()->isChecked();
    QDialog::accept();
}
