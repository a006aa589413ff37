/*
 * Hides, shows and solos layers, making each change as one DoEdit of the document's current layer
 * list. Index 0, the canvas, is never hidden and is never counted. A solo copies every layer's
 * hidden flag into hiddenBeforeSolo only when it starts, so moving the solo from layer to layer
 * keeps the first saved state, and ending the solo restores it. A plain hide or show turns the
 * solo off and drops what it saved.
 */
#include "exchange/VisibilityCommands.h"

#include "document/OvrelaDoc.h"

namespace {

// Returns true when, from layer 1 on, index alone is shown. For example, with layers 1 to 3 and
// index 2, the flags must be hidden, shown, hidden.
bool OnlyShown(const CKLayerList& list, int index) {
    for (int i = 1; i < list.Count(); ++i) {
        if (list.layers[i]->hidden != (i != index))
            return false;
    }
    return true;
}

// Saving happens only when the solo starts, so a solo moved to another layer still restores the
// state from before the first solo.
void Solo(CKLayerList& list, int index) {
    if (!list.soloActive) {
        for (const LayerPtr& layer : list.layers)
            layer->hiddenBeforeSolo = layer->hidden;
        list.soloActive = true;
    }
    for (int i = 1; i < list.Count(); ++i)
        list.layers[i]->hidden = i != index;
}

void EndSolo(CKLayerList& list) {
    for (int i = 1; i < list.Count(); ++i)
        list.layers[i]->hidden = list.layers[i]->hiddenBeforeSolo;
    list.soloActive = false;
}

} // namespace

bool CanHideLayer(const CKLayerList& list, int index) {
    return index >= 1 && index < list.Count();
}

// Makes no edit and returns false when there is no current list, when index is the canvas or out
// of range, or when the layer is already in that state.
bool SetLayerHidden(COvrelaDoc& doc, CDocView* sender, int index, bool hidden) {
    const LayerListPtr list = doc.Current();
    if (!list || !CanHideLayer(*list, index) || list->layers[index]->hidden == hidden)
        return false;
    doc.DoEdit(sender, HINT_ALL, [&](CKLayerList& state) {
        state.layers[index]->hidden = hidden;
        state.soloActive = false;
    });
    return true;
}

bool ToggleLayerHidden(COvrelaDoc& doc, CDocView* sender, int index) {
    const LayerListPtr list = doc.Current();
    // The checks run before layers[index] is read, so an out-of-range index is never touched.
    return list && CanHideLayer(*list, index) &&
           SetLayerHidden(doc, sender, index, !list->layers[index]->hidden);
}

bool IsSoloLayer(const CKLayerList& list, int index) {
    return list.soloActive && CanHideLayer(list, index) && OnlyShown(list, index);
}

bool SoloLayer(COvrelaDoc& doc, CDocView* sender, int index) {
    const LayerListPtr list = doc.Current();
    if (!list || !CanHideLayer(*list, index))
        return false;
    // A second solo of the layer still shown alone ends the solo. Otherwise the solo starts or
    // moves, unless the layer is already shown alone with no solo to end.
    const bool ending = IsSoloLayer(*list, index);
    if (!ending && OnlyShown(*list, index))
        return false; // shown alone already, with nothing to bring back
    doc.DoEdit(sender, HINT_ALL, [&](CKLayerList& state) {
        if (ending)
            EndSolo(state);
        else
            Solo(state, index);
    });
    return true;
}
