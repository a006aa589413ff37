#pragma once

class CDocView;
class CKLayerList;
class COvrelaDoc;

// Hiding and showing layers: the eye of a layer-list row and its solo. Each
// change is one undoable edit of the document; a call that would change
// nothing (the canvas, an index past the layers, a layer already so) makes no
// edit and returns false.

// Hides or shows the layer at index, and ends a solo.
bool SetLayerHidden(COvrelaDoc& doc, CDocView* sender, int index, bool hidden);
bool ToggleLayerHidden(COvrelaDoc& doc, CDocView* sender, int index);

// Shows the layer at index alone, every other layer but the canvas hidden. A
// second solo of the same layer, while it is still the only one shown, brings
// back what was shown before the first; a solo of another layer meanwhile
// moves the solo there and keeps what the end brings back.
bool SoloLayer(COvrelaDoc& doc, CDocView* sender, int index);

// Is the layer at index the one shown by a solo that is on?
bool IsSoloLayer(const CKLayerList& list, int index);

// Can the layer at index be hidden: any layer but the canvas?
bool CanHideLayer(const CKLayerList& list, int index);
