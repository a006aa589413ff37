/*
 * Keeps the history as whole snapshots addressed by currentIndex, with savedIndex marking the one
 * that matches the file.
 */
#include "model/UndoBuffer.h"

#include "model/Archive.h"
#include "model/ExtensionBlock.h"

namespace {
constexpr uint8_t TagUndo = 0x8D;
constexpr uint16_t UndoVersion = 0;
} // namespace

LayerListPtr CUndoBuffer::PushState() {
    Q_ASSERT(!states.empty());
    // For example, with four states, current 1 and saved 3, states 2 and 3 go and savedIndex
    // becomes -1. The document then stays modified until it is saved again.
    states.erase(states.begin() + currentIndex + 1, states.end());
    if (currentIndex < savedIndex)
        savedIndex = -1;
    // The clone keeps the new state's edits away from the older snapshot that undo returns to.
    states.push_back(states[currentIndex]->Clone());
    ++currentIndex;
    return states.back();
}

void CUndoBuffer::Reset(LayerListPtr only) {
    states.assign(1, std::move(only));
    currentIndex = savedIndex = 0;
}

bool CUndoBuffer::Undo() {
    if (!CanUndo())
        return false;
    --currentIndex;
    return true;
}

bool CUndoBuffer::Redo() {
    if (!CanRedo())
        return false;
    ++currentIndex;
    return true;
}

void CUndoBuffer::StoreSnapshot(CArchive& ar, CKLayerList& snapshot) {
    ar.WriteHeader(TagUndo, UndoVersion);
    snapshot.SerializeList(ar, false);
    // Readers that know nothing of it stop before it.
    WriteExtensionBlock(ar, snapshot.layers);
}

void CUndoBuffer::SerializeUndo(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreSnapshot(ar, *Current());
        MarkSaved();
        return;
    }
    ar.ReadHeader(TagUndo, UndoVersion);
    auto list = std::make_shared<CKLayerList>(cacheMan);
    // Read in the self-contained form, the picture bytes embedded, as StoreSnapshot writes it.
    list->SerializeList(ar, false);
    ReadExtensionBlock(ar, list->layers);
    Reset(std::move(list));
}
