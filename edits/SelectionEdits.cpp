/*
 * Changes the selection of the current layer list in place, outside the undo history.
 * ChangeSelection runs the change and tells the views with HINT_SELECTION and refreshes the
 * modified flag, even when there is no current list. Selecting, toggling and band selection share
 * one order: clear unless keepOthers, MarkSelectedForRender, set or flip renderMark on layers,
 * then SelectMarked turns the marks back into the selection.
 */
#include "edits/SelectionEdits.h"

#include "document/OvrelaDoc.h"

void ChangeSelection(COvrelaDoc& doc, CDocView* sender,
                     const std::function<void(CKLayerList&)>& change) {
    // Without a current list the change is skipped, but the views are still told.
    if (const LayerListPtr list = doc.Current())
        change(*list);
    doc.UpdateAllViews(sender, HINT_SELECTION);
    doc.RefreshModified();
}

void SelectLayer(COvrelaDoc& doc, CDocView* sender, int index, bool keepOthers) {
    ChangeSelection(doc, sender, [&](CKLayerList& list) {
        if (!keepOthers)
            list.selection.clear();
        // Clearing first means the marking sees only what keepOthers keeps.
        list.MarkSelectedForRender();
        // An index out of range changes no mark.
        if (index >= 0 && index < list.Count())
            list.layers[index]->renderMark = true;
        list.SelectMarked();
    });
}

void ToggleLayer(COvrelaDoc& doc, CDocView* sender, int index, bool keepOthers) {
    ChangeSelection(doc, sender, [&](CKLayerList& list) {
        if (!keepOthers)
            list.selection.clear();
        list.MarkSelectedForRender();
        if (index >= 0 && index < list.Count()) {
            bool& mark = list.layers[index]->renderMark;
            mark = !mark;
        }
        list.SelectMarked();
    });
}

void ClearSelection(COvrelaDoc& doc, CDocView* sender, bool keep) {
    ChangeSelection(doc, sender, [keep](CKLayerList& list) {
        if (!keep)
            list.selection.clear();
    });
}

void SelectInBand(COvrelaDoc& doc, CDocView* sender, const QRect& band, bool keepOthers) {
    const int left = band.x();
    const int top = band.y();
    // Right and bottom are computed as exclusive ends, unlike QRect::right(). Example: band x 10,
    // width 20 gives 30, so a layer at x 25 with width 5, ending at 30, fits.
    const int right = band.x() + band.width();
    const int bottom = band.y() + band.height();
    ChangeSelection(doc, sender, [&](CKLayerList& list) {
        if (!keepOthers)
            list.selection.clear();
        list.MarkSelectedForRender();
        for (int i = 0; i < list.Count(); ++i) {
            const CKLayer& layer = *list.layers[i];
            // The canvas is measured from the origin by the canvas size, not by its own position.
            const QRect r = i == 0 ? QRect(QPoint(0, 0), list.GetCanvasSize())
                                   : QRect(layer.x, layer.y, layer.width, layer.height);
            if (r.x() >= left && r.x() + r.width() <= right && r.y() >= top &&
                r.y() + r.height() <= bottom)
                list.layers[i]->renderMark = !list.layers[i]->renderMark;
        }
        list.SelectMarked();
    });
}

void SetSelection(COvrelaDoc& doc, CDocView* sender, std::vector<uint32_t> selection) {
    // The indices are taken as given, with no range check here.
    ChangeSelection(doc, sender, [&](CKLayerList& list) { list.selection = std::move(selection); });
}
