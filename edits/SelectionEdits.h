#pragma once

#include <QRect>

#include <cstdint>
#include <functional>
#include <vector>

class CDocView;
class CKLayerList;
class COvrelaDoc;

// Changes of the selection. They are made on the current state in place and
// are no undo steps; each tells the other views (HINT_SELECTION) and lets the
// modified flag follow the history.

// The change itself, whatever it is.
void ChangeSelection(COvrelaDoc& doc, CDocView* sender,
                     const std::function<void(CKLayerList&)>& change);

// Selects the layer at index; the others stay selected only with keepOthers.
void SelectLayer(COvrelaDoc& doc, CDocView* sender, int index, bool keepOthers);

// Toggles the layer at index; the others stay selected only with keepOthers.
void ToggleLayer(COvrelaDoc& doc, CDocView* sender, int index, bool keepOthers);

// Empties the selection, unless keep (a press with Ctrl changes nothing, but
// the views are told all the same).
void ClearSelection(COvrelaDoc& doc, CDocView* sender, bool keep);

// The layers whose rectangle lies wholly inside the band (document pixels,
// edges included) are selected, or toggled with keepOthers while the rest
// stay as they are. The canvas counts by its whole extent, turned layers by
// their unturned rectangle.
void SelectInBand(COvrelaDoc& doc, CDocView* sender, const QRect& band, bool keepOthers);

// Exactly these layers, as the layer list selects them.
void SetSelection(COvrelaDoc& doc, CDocView* sender, std::vector<uint32_t> selection);
