#pragma once

#include "align/AutoAlign.h"
#include "align/LayerPlacement.h"
#include "edits/LayerEdits.h"

class CDocView;
class CKLayerList;
class COvrelaDoc;

// Lining the selected picture up with what lies behind it: by point pairs (the
// canvas's tool fits them and gives the placement here) or automatically.
// Either way the result is one undo step of the layer's position, scales,
// turn and flips.

// The layer aligning works on: the one selected layer when it is a picture
// with at least one layer between it and the canvas; -1 otherwise.
int AlignableLayer(const CKLayerList& list);

// Gives the image layer at index the placement, as one undo step. A placement
// whose size would not fit in 32 bits is refused; one the layer has already
// makes no step.
EditOutcome PlaceImageLayer(COvrelaDoc& doc, CDocView* sender, int index,
                            const ImageLayerPlacement& placement);

struct AutoAlignOutcome {
    AutoAlignStatus status = AutoAlignStatus::EmptyPicture;
    EditOutcome edit = EditOutcome::Unchanged;
    double residual = 0;     // canvas pixels
    double matchedShare = 0; // 0 to 1
};

// Aligns the selected picture (AlignableLayer) to the layers behind it. The
// matching runs on a worker thread while the interface's events go on; the
// prompt shows its progress (BeginProgress) and the user may stop it. Commands
// that change the document wait meanwhile. The layer is placed as one undo
// step only when the work ended aligned and the layer is still the one it
// started on; otherwise the document is left as it was.
AutoAlignOutcome AutoAlignSelected(COvrelaDoc& doc, CDocView* sender, bool keepAspect);

// What the status bar says after an automatic alignment: the residual and the
// share of matched features; empty when nothing was aligned.
QString AutoAlignSummary(const AutoAlignOutcome& outcome);
