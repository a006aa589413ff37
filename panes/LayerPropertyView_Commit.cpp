// The property pane's edits: typed values, opacity, rotation steps, check
// boxes, the automatic canvas size and the size and opacity dialogs. The
// changes themselves are the functions of edits/LayerEdits.h.

#include "panes/LayerPropertyView.h"

#include "edits/LayerEdits.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "panes/EditX.h"
#include "panes/FloatingSlider.h"
#include "panes/ImageGeometryFields.h"
#include "panes/ResizeLayerIDialog.h"
#include "panes/SetTransparencyDialog.h"

#include <QCheckBox>
#include <QLabel>

namespace {

using Geometry = CImageGeometryFields;

// Across for the horizontal ids listed; every other id, such as idY, idHeight or idCanvasHeight,
// is Down.
Axis AxisOf(int id) {
    return id == Geometry::idX || id == Geometry::idWidth || id == Geometry::idScaleX ||
                   id == CLayerPropertyView::idFillX || id == CLayerPropertyView::idCanvasWidth
               ? Axis::Across
               : Axis::Down;
}

// Any id not listed, including idNegative, gives Negative.
ImageFlag FlagOf(int id) {
    switch (id) {
    case Geometry::idInterpolate:
        return ImageFlag::Interpolate;
    case CLayerPropertyView::idFlipVertical:
        return ImageFlag::FlipVertical;
    case CLayerPropertyView::idFlipHorizontal:
        return ImageFlag::FlipHorizontal;
    default:
        return ImageFlag::Negative;
    }
}

// idFillHeight, and any other id, falls to Height.
FillValue FillValueOf(int id) {
    switch (id) {
    case CLayerPropertyView::idFillX:
        return FillValue::X;
    case CLayerPropertyView::idFillY:
        return FillValue::Y;
    case CLayerPropertyView::idFillWidth:
        return FillValue::Width;
    default:
        return FillValue::Height;
    }
}

} // namespace

// Opacity goes its own way because a slider drag feeds it into an open edit. before keeps the
// layer shown before the commit, so its position can be compared afterwards.
void CLayerPropertyView::OnValueCommit(int id, int reason) {
    if (!selected)
        return;
    if (id == idOpacity) {
        CommitOpacity(reason);
        return;
    }
    const LayerPtr before = selected;
    switch (CommitField(id)) {
    case EditOutcome::Refused:
        // A number the layer cannot take: the fields show the layer again.
        OnUpdate(nullptr, HINT_PROPERTIES);
        break;
    case EditOutcome::Changed:
        // The field keeps its text as typed: the pane is the sender, not
        // refreshed; the values that follow from it are shown here.
        HoldSelected();
        // image has just been reset by HoldSelected from the new state, and it gates the cast of
        // the earlier layer.
        if (image)
            ShowFollowing(id, static_cast<const CKLayerI&>(*before));
        break;
    case EditOutcome::Unchanged:
        break;
    }
}

// Ids that have no field, or no case here, report Unchanged and make no step.
EditOutcome CLayerPropertyView::CommitField(int id) {
    const CEditX* field = Field(id);
    if (!field)
        return EditOutcome::Unchanged;
    switch (id) {
    case idImageName:
    case idFillName:
        return RenameLayer(doc, this, field->text());
    case Geometry::idX:
    case Geometry::idY:
        return SetImagePosition(doc, this, AxisOf(id), field->GetInteger());
    case Geometry::idWidth:
    case Geometry::idHeight:
        return SetImageSize(doc, this, AxisOf(id), field->GetInteger(), KeepAspect());
    case Geometry::idScaleX:
    case Geometry::idScaleY:
        return SetImageScale(doc, this, AxisOf(id), field->GetNumber(), KeepAspect());
    case idRotation:
        return SetImageRotation(doc, this, field->GetNumber());
    case idFillX:
    case idFillY:
    case idFillWidth:
    case idFillHeight:
        return SetFillValue(doc, this, FillValueOf(id), field->GetInteger());
    case idCanvasWidth:
    case idCanvasHeight:
        return SetCanvasSize(doc, this, AxisOf(id), field->GetInteger());
    default:
        return EditOutcome::Unchanged;
    }
}

// For a geometry field, the dependent fields follow: for example, a typed width with keep-aspect
// on changes the height shown as well.
void CLayerPropertyView::ShowFollowing(int typedId, const CKLayerI& before) {
    if (geometry->IsField(typedId))
        geometry->ShowFollowing(typedId, *image, KeepAspect());
    // Turned or resized about the pivot, the picture moved.
    if (image->x != before.x || image->y != before.y)
        geometry->ShowPosition(*image);
}

// Holds a layer only when exactly one in-range index is selected; otherwise selected stays as it
// was, though currentList is still updated.
void CLayerPropertyView::HoldSelected() {
    currentList = doc.Current();
    if (currentList && currentList->selection.size() == 1 &&
        currentList->selection.front() < uint32_t(currentList->Count()))
        Hold(currentList->layers[currentList->selection.front()]);
}

void CLayerPropertyView::CommitOpacity(int reason) {
    if (!image)
        return;
    // A text that is not a finite number makes no edit and puts the layer's value back in the
    // field.
    const float opacity = float(Field(idOpacity)->GetNumber());
    if (!std::isfinite(opacity)) {
        OnUpdate(nullptr, HINT_PROPERTIES);
        return;
    }
    if (doc.editOpen) {
        // The slider is being dragged: the open edit takes every value.
        SetImageOpacityInOpenEdit(doc, this, opacity);
        return;
    }
    // Typing: every change of the text is its own step. Enter alone changes
    // nothing and makes none.
    if (reason == COMMIT_ENTER && opacity == image->opacity)
        return;
    // For example, typing "50" commits 50, and a following Enter finds 50 already set and makes no
    // step.
    SetImageOpacity(doc, this, opacity);
    HoldSelected();
}

// A drag opens an edit only on an image with no edit already open, and its end closes only an edit
// this pane opened.
void CLayerPropertyView::OnSliderNotify(int what) {
    if (what == SLIDER_DRAG_BEGINS && image && !doc.editOpen) {
        doc.BeginEdit(this, 1);
        continuousEdit = true;
    } else if (what == SLIDER_DRAG_ENDS && continuousEdit) {
        continuousEdit = false;
        doc.EndEdit(this, HINT_PROPERTIES);
    }
}

void CLayerPropertyView::TurnTo(float hundredths) {
    if (!image)
        return;
    const LayerPtr before = selected;
    TurnImageTo(doc, this, hundredths);
    // Re-holds first, so that image points at the new state's layer before the field reads its
    // rotation.
    HoldSelected();
    // Rotation is stored in hundredths, so 1500 shows as 15.
    Field(idRotation)->SetTwoDecimals(image->rotation / 100);
    ShowFollowing(idRotation, static_cast<const CKLayerI&>(*before));
}

void CLayerPropertyView::OnRotationStep(int hundredths) {
    // For example, rotation 3000 with a step of -1500 turns to 1500.
    if (image)
        TurnTo(image->rotation + float(hundredths));
}

void CLayerPropertyView::OnRotationZero() {
    // Already upright: no step that changes nothing.
    if (image && image->rotation != 0)
        TurnTo(0);
}

void CLayerPropertyView::OnImageCheckBox(int id, bool on) {
    if (!image)
        return;
    SetImageFlag(doc, this, FlagOf(id), on);
    HoldSelected();
}

// With the box on, the fields show the list's computed canvas size and are disabled; with it off,
// they keep their values and become editable.
void CLayerPropertyView::OnCanvasAutoSize(bool on) {
    if (!canvas)
        return;
    SetCanvasAutoSize(doc, this, on);
    HoldSelected();
    if (on) {
        const QSize size = currentList->GetCanvasSize();
        Field(idCanvasWidth)->SetInteger(size.width());
        Field(idCanvasHeight)->SetInteger(size.height());
    }
    Field(idCanvasWidth)->setEnabled(!on);
    Field(idCanvasHeight)->setEnabled(!on);
}

// The dialog works on a clone, so the document changes only when the dialog is accepted, and then
// through ReplaceSelectedLayer with no sender, unlike the field commits, which pass this.
void CLayerPropertyView::OpenSizeDialog() {
    if (!image)
        return;
    // The dialog is placed at the top-left screen point of the position label.
    const QPoint place =
        ControlById(CImageGeometryFields::idPositionLabel)->mapToGlobal(QPoint(0, 0));
    // Owned by the main window: the pane's keys are not the dialog's.
    auto copy = std::static_pointer_cast<CKLayerI>(image->Clone());
    auto* dialog = new CResizeLayerIDialog(currentList, copy, KeepAspect(), place, window());
    // open() shows the dialog without blocking, and it deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // image is checked again at acceptance, since the accept comes later.
        if (image && ReplaceSelectedLayer(doc, nullptr, dialog->Layer()) == EditOutcome::Changed)
            HoldSelected();
        // Copies the dialog's keep-aspect choice even when nothing changed; setChecked does not
        // fire clicked.
        CheckBox(CImageGeometryFields::idKeepAspect)->setChecked(dialog->KeepAspect());
    });
    dialog->open();
}

void CLayerPropertyView::OpenOpacityDialog() {
    if (!image)
        return;
    const QPoint place = ControlById(idOpacityLabel)->mapToGlobal(QPoint(0, 0));
    auto copy = std::static_pointer_cast<CKLayerI>(image->Clone());
    // The dialog gets the same 0 to 100 range as the opacity trigger.
    auto* dialog = new CSetTransparencyDialog(copy, 0, 100, place, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (image && ReplaceSelectedLayer(doc, nullptr, dialog->Layer()) == EditOutcome::Changed)
            HoldSelected();
    });
    dialog->open();
}
