// The property pane's edits: typed values, opacity, rotation steps, check
// boxes, the automatic canvas size and the size and opacity dialogs.

#include "panes/LayerPropertyView.h"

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

#include <cmath>
#include <limits>

namespace {

// A typed integer as a layer field: the sign kept or dropped, or nothing when
// it does not fit in 32 bits.
bool StoreInteger(int64_t typed, bool absolute, int32_t& field) {
    const int64_t value = absolute ? std::abs(typed) : typed;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return false;
    field = int32_t(value);
    return true;
}

} // namespace

void CLayerPropertyView::OnValueCommit(int id, int reason) {
    if (!selected)
        return;
    if (id == idOpacity) {
        CommitOpacity(reason);
        return;
    }
    const LayerPtr clone = selected->Clone();
    if (!ApplyTypedValue(id, *clone)) {
        // A number the layer cannot take: the fields show the layer again.
        OnUpdate(nullptr, HINT_PROPERTIES);
        return;
    }
    // The field keeps its text as typed: the pane is the sender, not refreshed.
    if (!clone->Equals(*selected))
        ReplaceSelected(this, clone);
}

bool CLayerPropertyView::ApplyTypedValue(int id, CKLayer& layer) {
    const CEditX* field = Field(id);
    if (!field)
        return true;
    if (auto* typedImage = dynamic_cast<CKLayerI*>(&layer)) {
        if (id == idImageName) {
            typedImage->name = field->text();
        } else if (geometry->IsField(id)) {
            return geometry->Apply(id, *currentList, *typedImage);
        } else if (id == idRotation) {
            const float rotation = float(field->GetNumber()) * 100;
            if (!std::isfinite(rotation))
                return false;
            if (currentList->RotateAboutPivot(*typedImage, rotation))
                geometry->ShowPosition(*typedImage);
        }
        return true;
    }
    if (auto* typedFill = dynamic_cast<CKLayerF*>(&layer)) {
        switch (id) {
        case idFillName:
            typedFill->name = field->text();
            return true;
        case idFillX:
            return StoreInteger(field->GetInteger(), false, typedFill->x);
        case idFillY:
            return StoreInteger(field->GetInteger(), false, typedFill->y);
        case idFillWidth:
            return StoreInteger(field->GetInteger(), true, typedFill->width);
        case idFillHeight:
            return StoreInteger(field->GetInteger(), true, typedFill->height);
        default:
            return true;
        }
    }
    if (auto* typedCanvas = dynamic_cast<CKLayerC*>(&layer)) {
        if (id == idCanvasWidth)
            return StoreInteger(field->GetInteger(), true, typedCanvas->fixedWidth);
        if (id == idCanvasHeight)
            return StoreInteger(field->GetInteger(), true, typedCanvas->fixedHeight);
    }
    return true;
}

void CLayerPropertyView::ReplaceSelected(CDocView* sender, const LayerPtr& replacement) {
    doc.DoEdit(sender, HINT_PROPERTIES, [&](CKLayerList& state) {
        if (state.selection.empty() || state.selection.front() >= uint32_t(state.Count()))
            return;
        state.layers[state.selection.front()] = replacement;
        Hold(replacement);
    });
}

void CLayerPropertyView::CommitOpacity(int reason) {
    if (!image)
        return;
    const float opacity = float(Field(idOpacity)->GetNumber());
    if (!std::isfinite(opacity)) {
        OnUpdate(nullptr, HINT_PROPERTIES);
        return;
    }
    if (doc.editOpen) {
        // The slider is being dragged: the open edit takes every value.
        image->opacity = opacity;
        doc.UpdateAllViews(this, HINT_PROPERTIES);
        doc.ApplyModifiedRule();
        return;
    }
    // Typing: every change of the text is its own step. Enter alone changes
    // nothing and makes none.
    if (reason == COMMIT_ENTER && opacity == image->opacity)
        return;
    doc.BeginEdit(this, 0);
    if (image)
        image->opacity = opacity;
    doc.EndEdit(this, HINT_PROPERTIES);
}

void CLayerPropertyView::OnSliderNotify(int what) {
    if (what == SLIDER_DRAG_BEGINS && image && !doc.editOpen) {
        doc.BeginEdit(this, 1);
        continuousEdit = true;
    } else if (what == SLIDER_DRAG_ENDS && continuousEdit) {
        continuousEdit = false;
        doc.EndEdit(this, HINT_PROPERTIES);
    }
}

void CLayerPropertyView::RotateTo(const std::function<float(float)>& newRotation) {
    if (!image)
        return;
    doc.DoEdit(this, HINT_PROPERTIES, [&](CKLayerList& state) {
        if (!image)
            return;
        const float rotation = newRotation(image->rotation);
        Field(idRotation)->SetTwoDecimals(rotation / 100);
        if (state.RotateAboutPivot(*image, rotation))
            geometry->ShowPosition(*image);
    });
}

void CLayerPropertyView::OnRotationStep(int hundredths) {
    RotateTo([hundredths](float rotation) { return rotation + float(hundredths); });
}

void CLayerPropertyView::OnRotationZero() {
    // Already upright: no step that changes nothing.
    if (image && image->rotation != 0)
        RotateTo([](float) { return 0.0f; });
}

void CLayerPropertyView::OnImageCheckBox(int id, bool on) {
    if (!image)
        return;
    doc.DoEdit(this, HINT_PROPERTIES, [&](CKLayerList&) {
        if (!image)
            return;
        switch (id) {
        case CImageGeometryFields::idInterpolate:
            image->interpolate = on;
            break;
        case idFlipVertical:
            image->flipVertical = on;
            break;
        case idFlipHorizontal:
            image->flipHorizontal = on;
            break;
        default:
            image->negative = on;
            break;
        }
    });
}

void CLayerPropertyView::OnCanvasAutoSize(bool on) {
    if (!canvas)
        return;
    doc.DoEdit(this, HINT_ALL, [&](CKLayerList& state) {
        // Switched off, the canvas keeps the size it had while automatic.
        state.SetCanvasAutoSize(on);
        if (on) {
            const QSize size = state.GetCanvasSize();
            Field(idCanvasWidth)->SetInteger(size.width());
            Field(idCanvasHeight)->SetInteger(size.height());
        }
    });
    Field(idCanvasWidth)->setEnabled(!on);
    Field(idCanvasHeight)->setEnabled(!on);
}

void CLayerPropertyView::OpenSizeDialog() {
    if (!image)
        return;
    auto copy = std::static_pointer_cast<CKLayerI>(image->Clone());
    const QPoint place =
        ControlById(CImageGeometryFields::idPositionLabel)->mapToGlobal(QPoint(0, 0));
    // Owned by the main window: the pane's keys are not the dialog's.
    auto* dialog = new CResizeLayerIDialog(currentList, copy, KeepAspect(), place, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (image && !dialog->Layer()->Equals(*image))
            ReplaceSelected(nullptr, dialog->Layer());
        CheckBox(CImageGeometryFields::idKeepAspect)->setChecked(dialog->KeepAspect());
    });
    dialog->open();
}

void CLayerPropertyView::OpenOpacityDialog() {
    if (!image)
        return;
    auto copy = std::static_pointer_cast<CKLayerI>(image->Clone());
    const QPoint place = ControlById(idOpacityLabel)->mapToGlobal(QPoint(0, 0));
    auto* dialog = new CSetTransparencyDialog(copy, 0, 100, place, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (image && !dialog->Layer()->Equals(*image))
            ReplaceSelected(nullptr, dialog->Layer());
    });
    dialog->open();
}
