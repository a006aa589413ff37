#pragma once

#include "edits/LayerEdits.h"
#include "model/KLayerList.h"

#include <QPoint>

#include <cstdint>
#include <memory>

class CDocView;
class COvrelaDoc;

// The selected layers moved by whole canvas pixels from the keyboard. A nudge
// that follows the last one within a second, while the document still shows
// the state that nudge made and nothing was saved since, moves the layers on
// in that same state: a run of nudges is one undo step.
class CNudgeRun {
public:
    static constexpr int64_t runMilliseconds = 1000;

    // delta: canvas pixels; atMs: when the key went down, on a steady clock in
    // milliseconds. Refused without a selected layer (the canvas does not
    // move), while a drag or another edit is open, or when a layer would leave
    // the coordinate range.
    EditOutcome Nudge(COvrelaDoc& doc, CDocView* sender, QPoint delta, int64_t atMs);

private:
    bool Continues(const COvrelaDoc& doc, int64_t atMs) const;

    std::weak_ptr<CKLayerList> last;
    int64_t lastMs = 0;
};
