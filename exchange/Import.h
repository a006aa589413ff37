#pragma once

#include "model/KLayer.h"
#include "model/KLayerList.h"

#include <QPoint>

#include <functional>
#include <optional>
#include <vector>

class CCacheMan;
class CDocView;
class COvrelaDoc;
class QMimeData;

// Turning pasted and dropped data into layers. New layers always enter through
// one undoable edit, inserted as a block in front and selected.

enum DropEffect { DropNone = 0, DropCopy = 1, DropMove = 2 };

// Pictures of other programs, tried in this order: virtual files, a file list,
// a bitmap. With layers, appends a new image layer for every picture that
// decodes and tells whether at least one did; without, only whether the data
// looks importable.
bool ImportData(const QMimeData& data, const std::shared_ptr<CCacheMan>& cacheMan,
                std::vector<LayerPtr>* layers);

// The contents of the virtual files data offers, by index: Qt hands over the
// first file's contents only.
std::optional<QByteArray> VirtualFileContents(const QMimeData& data, int index);

// Whether the clipboard offers anything paste can take; contents unexamined.
bool CanPaste(const QMimeData* clipboard);

// The program's own layers in data: the internal block when it belongs to
// cacheMan's store (fromSelf is then set), else the self-contained block.
std::optional<std::vector<LayerPtr>>
ReadOwnLayers(const QMimeData& data, const std::shared_ptr<CCacheMan>& cacheMan, bool& fromSelf);

// Removes every canvas layer from layers and returns the first of them.
LayerPtr TakeCanvas(std::vector<LayerPtr>& layers);

// Pastes what the clipboard holds as one edit; pasted at a document point (the
// canvas's menu), the block moves toward it as MoveBlockToward says. False,
// and nothing changed, when nothing could be pasted.
bool Paste(COvrelaDoc& doc, CDocView* sender, const QMimeData& clipboard,
           std::optional<QPoint> at = std::nullopt);

// Moves the selected block right and down until its centre reaches point,
// never left or up; a block alone in the document stays where it is.
void MoveBlockToward(CKLayerList& list, QPoint point);

// Classifies data entering the program by drag (layers are taken only by the
// layer list) into the document's drop state; returns the effect offered.
int ClassifyDrop(COvrelaDoc& doc, const QMimeData& data, bool layersAllowed, bool ctrl,
                 bool rightButton);
// The effect offered while dragging over, for the classified data.
int OfferedDropEffect(const COvrelaDoc& doc, bool ctrl);

// What a drop needs of the window it lands on.
struct DropActions {
    // The question after a right-button drag: copy, move (when allowed) or
    // nothing; returns a DropEffect.
    std::function<int(bool moveAllowed)> askEffect;
    // Where dropped pictures go toward (the canvas's drop point), if anywhere.
    std::optional<QPoint> placeAt;
    // A dropped project file: ask, then open it.
    std::function<void(const QString&)> openProject;
};

// Deletes the layers a drag out of the document gave away as a move, once the
// instance that took them has confirmed it: the layers selected in state when
// the drag began. Nothing when the document has moved on to another state
// since, so that no other layers are ever lost; false then.
bool DeleteLayersMovedAway(COvrelaDoc& doc, CDocView* sender, const LayerListPtr& state,
                           const std::vector<uint32_t>& selection);

// Performs a drop classified before; moveTarget and insertPosition are layer
// indices (moveTarget < 0: no move within the document). Returns the effect
// performed.
int PerformDrop(COvrelaDoc& doc, CDocView* sender, const QMimeData& data, int effect,
                int moveTarget, int insertPosition, const DropActions& actions);
