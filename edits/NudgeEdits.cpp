/*
 * Moves the selected layers other than the canvas at index 0 by whole pixels, folding nudges close
 * in time into one undo step. Nudge first checks the selection and the coordinate range; then,
 * when Continues finds the state left by the previous nudge still current, it moves that state in
 * place, else it opens a new step through DoEdit. Either way it records the current state, weakly,
 * and the time for the next nudge.
 */
#include "edits/NudgeEdits.h"

#include "document/OvrelaDoc.h"
#include "model/Geometry.h"

#include <cstdlib>

namespace {

// The layers a nudge moves: every selected one but the canvas.
bool HasMovableSelection(const CKLayerList& list) {
    // Index 0 and indices past the list are skipped by all three helpers alike.
    for (const uint32_t index : list.selection) {
        if (index >= 1 && index < list.layers.size())
            return true;
    }
    return false;
}

bool StaysInRange(const CKLayerList& list, QPoint delta) {
    for (const uint32_t index : list.selection) {
        if (index < 1 || index >= list.layers.size())
            continue;
        const CKLayer& layer = *list.layers[index];
        // Summed in 64 bits so that adding the delta cannot overflow the int position.
        if (std::llabs(int64_t(layer.x) + delta.x()) > boxLimit ||
            std::llabs(int64_t(layer.y) + delta.y()) > boxLimit)
            return false;
    }
    return true;
}

void MoveSelected(CKLayerList& list, QPoint delta) {
    for (const uint32_t index : list.selection) {
        if (index < 1 || index >= list.layers.size())
            continue;
        CKLayer& layer = *list.layers[index];
        layer.x += delta.x();
        layer.y += delta.y();
        // The pivot follows the moved layer.
        list.RefreshLayerPivot(layer);
    }
}

} // namespace

bool CNudgeRun::Continues(const COvrelaDoc& doc, int64_t atMs) const {
    // A state no longer held anywhere fails to lock and starts a new step.
    const LayerListPtr lastState = last.lock();
    // A clock reading earlier than the last nudge, or a document saved since (not modified), ends
    // the run.
    return lastState && lastState == doc.Current() && doc.undo->IsModified() && atMs >= lastMs &&
           atMs - lastMs <= runMilliseconds;
}

EditOutcome CNudgeRun::Nudge(COvrelaDoc& doc, CDocView* sender, QPoint delta, int64_t atMs) {
    const LayerListPtr current = doc.Current();
    if (!current || doc.InteractionOpen() || !HasMovableSelection(*current) ||
        !StaysInRange(*current, delta))
        return EditOutcome::Refused;
    // A zero delta leaves last and lastMs alone, so it does not lengthen the run.
    if (delta.isNull())
        return EditOutcome::Unchanged;
    if (Continues(doc, atMs)) {
        // The run's own state, still current and never saved: it moves on.
        MoveSelected(*current, delta);
        doc.UpdateAllViews(sender, HINT_PROPERTIES);
        doc.RefreshModified();
    } else {
        doc.DoEdit(sender, HINT_PROPERTIES, [&](CKLayerList& list) { MoveSelected(list, delta); });
    }
    // Recorded after either branch: this is the state the next nudge must find current.
    last = doc.Current();
    lastMs = atMs;
    return EditOutcome::Changed;
}
