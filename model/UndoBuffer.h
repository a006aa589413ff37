#pragma once

#include "model/KLayerList.h"

#include <memory>
#include <vector>

class CArchive;

// The history of a document as complete layer-list snapshots. Undo and redo only
// move the index; an edit pushes a deep copy of the current snapshot and changes
// that. The document is modified exactly while the current snapshot is not the
// one last saved or read.
class CUndoBuffer {
public:
    explicit CUndoBuffer(std::shared_ptr<CCacheMan> cacheMan) : cacheMan(std::move(cacheMan)) {}

    // Cuts off the redo branch, appends a copy of the current snapshot and makes
    // the copy current. Returns it.
    LayerListPtr PushState();
    // Replaces the whole history by one snapshot, current and saved.
    void Reset(LayerListPtr only);

    LayerListPtr Current() const { return states.empty() ? nullptr : states[currentIndex]; }
    bool CanUndo() const { return currentIndex > 0; }
    bool CanRedo() const { return currentIndex + 1 < int(states.size()); }
    bool Undo();
    bool Redo();
    bool IsModified() const { return savedIndex != currentIndex; }
    void MarkSaved() { savedIndex = currentIndex; }

    // Storing writes the current snapshot, followed by the extension block when
    // it holds anything, and marks it saved; loading replaces the history by the
    // snapshot read.
    void SerializeUndo(CArchive& ar);
    // Writes one snapshot as a whole project file holds it.
    static void StoreSnapshot(CArchive& ar, CKLayerList& snapshot);

    std::shared_ptr<CCacheMan> cacheMan;
    std::vector<LayerListPtr> states;
    int32_t currentIndex = 0;
    int32_t savedIndex = 0; // -1 once the saved snapshot has been cut off
};

using UndoBufferPtr = std::shared_ptr<CUndoBuffer>;
