// What the property pane shows: the section of the selected layer and its values.

#include "panes/LayerPropertyView.h"

#include "gui/AppSettings.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "panes/ColorSwatch.h"
#include "panes/EditX.h"
#include "panes/FloatingSlider.h"
#include "panes/ImageGeometryFields.h"
#include "panes/XSelectColorDialog.h"

#include <QCheckBox>
#include <QLabel>

void CLayerPropertyView::Hold(const LayerPtr& layer) {
    selected = layer;
    // Only the pointer of the layer's kind changes.
    switch (layer->GetType()) {
    case LayerTypeImage:
        image = static_cast<CKLayerI*>(layer.get());
        break;
    case LayerTypeFill:
        fill = static_cast<CKLayerF*>(layer.get());
        break;
    case LayerTypeCanvas:
        canvas = static_cast<CKLayerC*>(layer.get());
        break;
    default:
        break;
    }
}

void CLayerPropertyView::OnUpdate(CDocView*, int hint) {
    selected.reset();
    image = nullptr;
    fill = nullptr;
    canvas = nullptr;
    currentList = doc.Current();
    const bool keepSection = hint == HINT_PROPERTIES;
    const size_t count = currentList ? currentList->selection.size() : 0;
    if (count != 1) {
        if (!keepSection) {
            message->setText(count == 0 ? noneSelected() : severalSelected());
            ShowSection(SectionEmpty);
        }
        UpdateSwatches();
        return;
    }
    const uint32_t index = currentList->selection.front();
    if (index >= uint32_t(currentList->Count())) {
        UpdateSwatches();
        return;
    }
    Hold(currentList->layers[index]);
    if (image) {
        if (!keepSection)
            ShowSection(SectionImage);
        ShowImageValues();
    } else if (fill) {
        if (!keepSection)
            ShowSection(SectionFill);
        ShowFillValues();
    } else if (canvas) {
        if (!keepSection)
            ShowSection(SectionCanvas);
        ShowCanvasValues();
    }
    UpdateSwatches();
}

void CLayerPropertyView::ShowSection(Section which) {
    for (int i = 0; i < int(sections.size()); ++i) {
        sections[i]->setVisible(i == which);
        sections[i]->setEnabled(i == which);
    }
    section = which;
    widget()->adjustSize();
    update();
    if (colorDialog)
        colorDialog->setVisible(which == SectionFill || which == SectionCanvas);
}

void CLayerPropertyView::ShowImageValues() {
    // While a large picture is resized by dragging, its pending geometry.
    CImageGeometryFields::Values values = CImageGeometryFields::Committed(*image);
    if (image->hasPendingGeometry) {
        values = {true,
                  image->pendingX,
                  image->pendingY,
                  image->pendingWidth,
                  image->pendingHeight,
                  image->pendingScaleX,
                  image->pendingScaleY};
    }
    values.positionKnown = !image->positionUndetermined;
    Field(idImageName)->SetTextSilently(image->name);
    geometry->Show(values);
    CheckBox(CImageGeometryFields::idInterpolate)->setChecked(image->interpolate);
    Field(idOpacity)->SetNumber(image->opacity);
    Field(idRotation)->SetTwoDecimals(image->rotation / 100);
    CheckBox(idFlipVertical)->setChecked(image->flipVertical);
    CheckBox(idFlipHorizontal)->setChecked(image->flipHorizontal);
    CheckBox(idNegative)->setChecked(image->negative);
    ApplyLiveEditableRule();
}

void CLayerPropertyView::ApplyLiveEditableRule() {
    // A picture too large to redraw as it changes gets its size, scale and
    // opacity through the dialogs, which change nothing until OK.
    const bool live = image->CanShowLive(settings.useLowRes, settings.pixelsRealTime);
    for (int id :
         {int(CImageGeometryFields::idWidth), int(CImageGeometryFields::idHeight),
          int(CImageGeometryFields::idScaleX), int(CImageGeometryFields::idScaleY), int(idOpacity)})
        Field(id)->setReadOnly(!live);
    CheckBox(CImageGeometryFields::idKeepAspect)->setEnabled(live);
    CheckBox(CImageGeometryFields::idInterpolate)->setEnabled(live);
    for (int id : {idSizeButton, idOpacityButton}) {
        ControlById(id)->setVisible(!live);
        ControlById(id)->setEnabled(!live);
    }
    trigger->setVisible(live);
    trigger->setEnabled(live);
}

void CLayerPropertyView::ShowFillValues() {
    Field(idFillName)->SetTextSilently(fill->name);
    Field(idFillX)->SetInteger(fill->x);
    Field(idFillY)->SetInteger(fill->y);
    Field(idFillWidth)->SetInteger(fill->width);
    Field(idFillHeight)->SetInteger(fill->height);
    GiveColorDialogLayerColor();
}

void CLayerPropertyView::ShowCanvasValues() {
    CheckBox(idCanvasAuto)->setChecked(canvas->autoSize);
    const QSize size = canvas->pendingResize ? QSize(canvas->pendingWidth, canvas->pendingHeight)
                                             : currentList->GetCanvasSize();
    Field(idCanvasWidth)->SetInteger(size.width());
    Field(idCanvasHeight)->SetInteger(size.height());
    GiveColorDialogLayerColor();
    Field(idCanvasWidth)->setEnabled(!canvas->autoSize);
    Field(idCanvasHeight)->setEnabled(!canvas->autoSize);
}

void CLayerPropertyView::UpdateSwatches() {
    constexpr uint32_t black = 0xFF000000;
    fillSwatch->SetColor(fill ? fill->color : black);
    canvasSwatch->SetColor(canvas ? canvas->color : black);
}
