/*
 * Turns values typed or picked in the property pane and dialogs into edits of the selected layer.
 * Most typed values go through EditCopy: the selected layer is cloned, changed by an Apply
 * function, and swapped in by ReplaceSelectedLayer only when it differs, so a refused or idle
 * value leaves no step. Flags, opacity, turns and the canvas auto-size go through EditState, which
 * changes the layer inside doc.DoEdit and makes a step every time. The InOpenEdit setters write
 * straight into the current state of an edit already open, then tell the views and update the
 * modified flag.
 */
#include "edits/LayerEdits.h"

#include "document/OvrelaDoc.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

bool FitsInt32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

// A typed integer as a layer field: the sign kept or dropped, or nothing when
// it does not fit in 32 bits.
bool StoreInteger(int64_t typed, bool absolute, int32_t& field) {
    // Example: -7 stored as a size becomes 7; 3000000000 does not fit in either mode and the field
    // is left as it was.
    const int64_t value = absolute ? std::abs(typed) : typed;
    if (!FitsInt32(value))
        return false;
    field = int32_t(value);
    return true;
}

// The selected layer of the current state, when exactly one is selected.
LayerPtr SelectedLayer(const COvrelaDoc& doc) {
    const LayerListPtr list = doc.Current();
    // Null when there is no state, when no layer or several are selected, or when the selected
    // index is past the last layer.
    if (!list || list->selection.size() != 1 || list->selection.front() >= uint32_t(list->Count()))
        return nullptr;
    return list->layers[list->selection.front()];
}

// Changes a copy of the selected layer by the current state's rules; the copy
// replaces the layer as one step when it differs.
template <class Layer>
EditOutcome EditCopy(COvrelaDoc& doc, CDocView* sender,
                     const std::function<bool(CKLayerList&, Layer&)>& change) {
    const LayerPtr selected = SelectedLayer(doc);
    // A selected layer of another type is left alone and gives Unchanged.
    if (!selected || !dynamic_cast<Layer*>(selected.get()))
        return EditOutcome::Unchanged;
    // The change works on a clone, so a refusal leaves the document's layer untouched; the list
    // handed to it is the current state.
    const LayerPtr copy = selected->Clone();
    if (!change(*doc.Current(), static_cast<Layer&>(*copy)))
        return EditOutcome::Refused;
    // A value equal to the one held makes no step.
    if (copy->Equals(*selected))
        return EditOutcome::Unchanged;
    return ReplaceSelectedLayer(doc, sender, copy);
}

// Changes the selected layer of a fresh state as one step.
template <class Layer>
void EditState(COvrelaDoc& doc, CDocView* sender, int hint,
               const std::function<void(CKLayerList&, Layer&)>& change) {
    // Only the layer's type is checked, on the current state; the step is then made whatever
    // change does.
    if (!dynamic_cast<Layer*>(SelectedLayer(doc).get()))
        return;
    doc.DoEdit(sender, hint, [&](CKLayerList& state) {
        // The state DoEdit hands over is changed in place at its first selected index.
        change(state, static_cast<Layer&>(*state.layers[state.selection.front()]));
    });
}

// One axis of a picture: its size and scale and how they are set.
struct ImageAxis {
    int32_t CKLayerI::*natural;
    int32_t CKLayerI::*size;
    float CKLayerI::*scale;
    void (CKLayerI::*setSize)(int32_t, bool);
    void (CKLayerI::*setScale)(float, bool);
};

// The two tables are built once: Across maps to the width and scaleX members, Down to the height
// and scaleY ones.
const ImageAxis& ImageAxisOf(Axis axis) {
    static const ImageAxis across{&CKLayerI::naturalWidth, &CKLayerI::width, &CKLayerI::scaleX,
                                  &CKLayerI::SetWidthValue, &CKLayerI::SetScaleXValue};
    static const ImageAxis down{&CKLayerI::naturalHeight, &CKLayerI::height, &CKLayerI::scaleY,
                                &CKLayerI::SetHeightValue, &CKLayerI::SetScaleYValue};
    return axis == Axis::Across ? across : down;
}

const ImageAxis& OtherAxis(Axis axis) {
    return ImageAxisOf(axis == Axis::Across ? Axis::Down : Axis::Across);
}

} // namespace

bool ScaledSizeFits(int32_t natural, float scale) {
    // float(2147483647) rounds up to 2^31, so the bound is a strict less-than on 2147483648.
    // Example: natural 1000 at scale 3000000 gives 3e9 and is refused; an infinite or NaN product
    // fails isfinite.
    const float size = float(natural) * scale;
    return std::isfinite(size) && size < 2147483648.0f;
}

EditOutcome RenameLayer(COvrelaDoc& doc, CDocView* sender, const QString& name) {
    const LayerPtr selected = SelectedLayer(doc);
    // Pictures are renamed as CKLayerI and every other layer is tried as a CKLayerF; a layer that
    // is neither gives Unchanged.
    if (dynamic_cast<CKLayerI*>(selected.get()))
        return EditCopy<CKLayerI>(doc, sender, [&](CKLayerList&, CKLayerI& layer) {
            layer.name = name;
            return true;
        });
    return EditCopy<CKLayerF>(doc, sender, [&](CKLayerList&, CKLayerF& layer) {
        layer.name = name;
        return true;
    });
}

EditOutcome SetFillValue(COvrelaDoc& doc, CDocView* sender, FillValue which, int64_t typed) {
    return EditCopy<CKLayerF>(doc, sender, [&](CKLayerList&, CKLayerF& fill) {
        // Positions keep their sign; width and height are stored as absolute values.
        switch (which) {
        case FillValue::X:
            return StoreInteger(typed, false, fill.x);
        case FillValue::Y:
            return StoreInteger(typed, false, fill.y);
        case FillValue::Width:
            return StoreInteger(typed, true, fill.width);
        default:
            return StoreInteger(typed, true, fill.height);
        }
    });
}

EditOutcome SetCanvasSize(COvrelaDoc& doc, CDocView* sender, Axis axis, int64_t typed) {
    return EditCopy<CKLayerC>(doc, sender, [&](CKLayerList&, CKLayerC& canvas) {
        return StoreInteger(typed, true,
                            axis == Axis::Across ? canvas.fixedWidth : canvas.fixedHeight);
    });
}

void SetCanvasAutoSize(COvrelaDoc& doc, CDocView* sender, bool on) {
    // Runs only with the canvas selected, and the change is made on the whole state rather than on
    // the layer.
    EditState<CKLayerC>(doc, sender, HINT_ALL,
                        [on](CKLayerList& state, CKLayerC&) { state.SetCanvasAutoSize(on); });
}

bool ApplyImagePosition(CKLayerList& list, CKLayerI& layer, Axis axis, int64_t typed) {
    // A position beyond 32 bits is refused before the layer changes.
    if (!FitsInt32(typed))
        return false;
    (axis == Axis::Across ? layer.x : layer.y) = int32_t(typed);
    list.RefreshLayerPivot(layer);
    return true;
}

bool ApplyImageSize(CKLayerList& list, CKLayerI& layer, Axis axis, int64_t typed, bool keepAspect) {
    const ImageAxis& along = ImageAxisOf(axis);
    const int64_t size = std::abs(typed);
    if (!FitsInt32(size))
        return false;
    const int32_t natural = layer.*along.natural;
    // The scale the size implies, used only to check the other axis; a natural size of 0 takes the
    // current scale instead. Example: natural 200, typed -300: size 300 and scale 1.5, and with
    // keepAspect the other axis's natural size at 1.5 must fit.
    const float scale = natural > 0 ? float(size) / float(natural) : layer.*along.scale;
    if (keepAspect && !ScaledSizeFits(layer.*OtherAxis(axis).natural, scale))
        return false;
    (layer.*along.setSize)(int32_t(size), keepAspect);
    // Once the size is set, the list places the picture again.
    list.AnchorAfterResize(layer);
    return true;
}

bool ApplyImageScale(CKLayerList& list, CKLayerI& layer, Axis axis, double percent,
                     bool keepAspect) {
    const ImageAxis& along = ImageAxisOf(axis);
    // The sign is dropped: -250 percent gives scale 2.5.
    const float scale = std::fabs(float(percent)) / 100;
    // The axis itself must fit at the new scale, and the other axis too when it follows.
    if (!ScaledSizeFits(layer.*along.natural, scale) ||
        (keepAspect && !ScaledSizeFits(layer.*OtherAxis(axis).natural, scale)))
        return false;
    (layer.*along.setScale)(scale, keepAspect);
    list.AnchorAfterResize(layer);
    return true;
}

void ApplyImageFlag(CKLayerI& layer, ImageFlag flag, bool on) {
    switch (flag) {
    case ImageFlag::Interpolate:
        layer.interpolate = on;
        break;
    case ImageFlag::FlipVertical:
        layer.flipVertical = on;
        break;
    case ImageFlag::FlipHorizontal:
        layer.flipHorizontal = on;
        break;
    case ImageFlag::Negative:
        layer.negative = on;
        break;
    }
}

void ApplyImageOpacity(CKLayerI& layer, float opacity) {
    layer.opacity = opacity;
}

EditOutcome SetImagePosition(COvrelaDoc& doc, CDocView* sender, Axis axis, int64_t typed) {
    return EditCopy<CKLayerI>(doc, sender, [&](CKLayerList& list, CKLayerI& layer) {
        return ApplyImagePosition(list, layer, axis, typed);
    });
}

EditOutcome SetImageSize(COvrelaDoc& doc, CDocView* sender, Axis axis, int64_t typed,
                         bool keepAspect) {
    return EditCopy<CKLayerI>(doc, sender, [&](CKLayerList& list, CKLayerI& layer) {
        return ApplyImageSize(list, layer, axis, typed, keepAspect);
    });
}

EditOutcome SetImageScale(COvrelaDoc& doc, CDocView* sender, Axis axis, double percent,
                          bool keepAspect) {
    return EditCopy<CKLayerI>(doc, sender, [&](CKLayerList& list, CKLayerI& layer) {
        return ApplyImageScale(list, layer, axis, percent, keepAspect);
    });
}

EditOutcome SetImageRotation(COvrelaDoc& doc, CDocView* sender, double degrees) {
    // Degrees become hundredths, so 12.5 gives 1250; a value that overflows float, such as 1e37,
    // or a NaN is refused before any copy is made.
    const float rotation = float(degrees) * 100;
    if (!std::isfinite(rotation))
        return EditOutcome::Refused;
    return EditCopy<CKLayerI>(doc, sender, [&](CKLayerList& list, CKLayerI& layer) {
        // Turning about the pivot also moves the picture; a copy that ends up equal to the layer
        // makes no step.
        list.RotateAboutPivot(layer, rotation);
        return true;
    });
}

void TurnImageTo(COvrelaDoc& doc, CDocView* sender, float hundredths) {
    EditState<CKLayerI>(doc, sender, HINT_PROPERTIES, [&](CKLayerList& state, CKLayerI& layer) {
        // No equality check here, so the same rotation still makes a step.
        state.RotateAboutPivot(layer, hundredths);
    });
}

void SetImageFlag(COvrelaDoc& doc, CDocView* sender, ImageFlag flag, bool on) {
    EditState<CKLayerI>(doc, sender, HINT_PROPERTIES,
                        [&](CKLayerList&, CKLayerI& layer) { ApplyImageFlag(layer, flag, on); });
}

void SetImageOpacity(COvrelaDoc& doc, CDocView* sender, float opacity) {
    EditState<CKLayerI>(doc, sender, HINT_PROPERTIES,
                        [&](CKLayerList&, CKLayerI& layer) { ApplyImageOpacity(layer, opacity); });
}

void SetImageOpacityInOpenEdit(COvrelaDoc& doc, CDocView* sender, float opacity) {
    // Writes into the layer of the current state itself and makes no new step; nothing happens
    // unless an edit is open and a picture is selected.
    auto* image = dynamic_cast<CKLayerI*>(SelectedLayer(doc).get());
    if (!doc.editOpen || !image)
        return;
    ApplyImageOpacity(*image, opacity);
    doc.UpdateAllViews(sender, HINT_PROPERTIES);
    doc.ApplyModifiedRule();
}

void SetLayerColorInOpenEdit(COvrelaDoc& doc, CDocView* sender, uint32_t argb) {
    const LayerPtr selected = SelectedLayer(doc);
    if (!doc.editOpen || !selected)
        return;
    // Only canvas and fill layers take a colour; any other layer is left alone and no view is
    // told.
    if (auto* canvas = dynamic_cast<CKLayerC*>(selected.get()))
        canvas->color = argb;
    else if (auto* fill = dynamic_cast<CKLayerF*>(selected.get()))
        fill->color = argb;
    else
        return;
    doc.UpdateAllViews(sender, HINT_PROPERTIES);
    doc.ApplyModifiedRule();
}

EditOutcome ReplaceSelectedLayer(COvrelaDoc& doc, CDocView* sender, const LayerPtr& replacement) {
    const LayerPtr selected = SelectedLayer(doc);
    // A null replacement or no single selection gives Unchanged.
    if (!selected || !replacement)
        return EditOutcome::Unchanged;
    if (replacement->Equals(*selected))
        return EditOutcome::Unchanged;
    doc.DoEdit(sender, HINT_PROPERTIES,
               [&](CKLayerList& state) { state.layers[state.selection.front()] = replacement; });
    return EditOutcome::Changed;
}
