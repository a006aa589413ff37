// The property pane's colours: the swatches and the colour dialog, whose
// changes become edits of the fill or canvas layer shown.

#include "panes/LayerPropertyView.h"

#include "gui/AppSettings.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "panes/ColorSwatch.h"
#include "panes/XSelectColorDialog.h"

namespace {

// A checkerboard colour (0x00BBGGRR) as opaque ARGB.
uint32_t OpaqueArgb(uint32_t colorRef) {
    return CheckerColor(colorRef).rgb();
}

} // namespace

CXSelectColorDialog* CLayerPropertyView::ColorDialog() const {
    return colorDialog;
}

void CLayerPropertyView::OnLayoutChanged() {
    const CCheckerPatternColors& pattern = settings.CurrentPattern();
    if (colorDialog)
        colorDialog->SetCheckerboard(OpaqueArgb(pattern.color1), OpaqueArgb(pattern.color2));
    for (CColorSwatch* swatch : {fillSwatch, canvasSwatch})
        swatch->SetCheckerboard(CheckerColor(pattern.color1), CheckerColor(pattern.color2));
}

void CLayerPropertyView::OnColorButton() {
    if (!colorDialog) {
        colorDialog = new CXSelectColorDialog(colorDialogTitle(), this, settings.Store(), window());
        OnLayoutChanged();
    }
    colorDialog->show();
    colorDialog->raise();
    GiveColorDialogLayerColor();
}

void CLayerPropertyView::GiveColorDialogLayerColor() {
    if (!colorDialog)
        return;
    if (canvas)
        colorDialog->SetColor(canvas->color);
    else if (fill)
        colorDialog->SetColor(fill->color);
    else
        return;
    colorDialog->RefreshFromColor();
}

const uint32_t* CLayerPropertyView::ShownColor() const {
    if (canvas)
        return &canvas->color;
    return fill ? &fill->color : nullptr;
}

void CLayerPropertyView::ShowColorChange(uint32_t argb) {
    SetLayerColorInOpenEdit(doc, this, argb);
    CColorSwatch* swatch = canvas ? canvasSwatch : fillSwatch;
    swatch->SetColor(argb);
    swatch->repaint();
}

void CLayerPropertyView::OnColorNotify(int what, uint32_t argb) {
    switch (what) {
    case COLOR_CLOSED:
        colorDialog = nullptr;
        break;
    case COLOR_BEGIN:
        // The edit opens with the first colour that differs, so a click that
        // changes nothing leaves no undo step.
        colorGroupOpen = true;
        break;
    case COLOR_CHANGED:
        if (colorGroupOpen && !continuousEdit && !doc.editOpen && ShownColor() &&
            *ShownColor() != argb) {
            doc.BeginEdit(this, 0);
            continuousEdit = true;
        }
        // Only inside the edit opened for it: the current state is never
        // changed in place.
        if (continuousEdit && ShownColor())
            ShowColorChange(argb);
        break;
    case COLOR_END:
        colorGroupOpen = false;
        if (continuousEdit) {
            continuousEdit = false;
            doc.EndEdit(this, HINT_PROPERTIES);
        }
        break;
    default:
        break;
    }
}
