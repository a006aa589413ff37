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
        colorDialog = new CXSelectColorDialog(colorDialogTitle, this, settings.Store(), window());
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

void CLayerPropertyView::OnColorNotify(int what, uint32_t argb) {
    switch (what) {
    case COLOR_CLOSED:
        colorDialog = nullptr;
        break;
    case COLOR_BEGIN:
        if ((canvas || fill) && !doc.editOpen) {
            doc.BeginEdit(this, 0);
            continuousEdit = true;
        }
        break;
    case COLOR_CHANGED:
        // Only inside the edit opened for it: the current state is never
        // changed in place.
        if (!continuousEdit)
            break;
        if (canvas) {
            canvas->color = argb;
            canvasSwatch->SetColor(argb);
            canvasSwatch->repaint();
        } else if (fill) {
            fill->color = argb;
            fillSwatch->SetColor(argb);
            fillSwatch->repaint();
        } else {
            break;
        }
        doc.UpdateAllViews(this, HINT_PROPERTIES);
        doc.ApplyModifiedRule();
        break;
    case COLOR_END:
        if (continuousEdit) {
            continuousEdit = false;
            doc.EndEdit(this, HINT_PROPERTIES);
        }
        break;
    default:
        break;
    }
}
