#pragma once

#include "model/KLayer.h"

#include <QPoint>
#include <QString>
#include <QStringList>

class COvrelaDoc;
class CDocView;

// The commands that change the layer stack from the menus, the toolbar and the
// keyboard. Each is one undoable edit of the document except SelectAll.

// Adds the layer in front of all others and selects only it.
void AddLayer(COvrelaDoc& doc, CDocView* sender, const LayerPtr& layer);

// Adds the picture at path as a new layer at (0, 0) in its natural size. When
// the picture cannot be read, tells the user and changes nothing; returns
// whether a layer was added.
bool AddImageFile(COvrelaDoc& doc, CDocView* sender, const QString& path);

// A half-transparent black 100 × 100 rectangle or ellipse.
void AddFillLayer(COvrelaDoc& doc, CDocView* sender, bool ellipse);

// Each does nothing unless the selection holds a layer other than the canvas.
void DeleteSelected(COvrelaDoc& doc, CDocView* sender);
void BringToFront(COvrelaDoc& doc, CDocView* sender);
void SendToBack(COvrelaDoc& doc, CDocView* sender);
bool CanReorder(const COvrelaDoc& doc);

// Selects every layer, the canvas included; a selection is no undo step.
void SelectAll(COvrelaDoc& doc, CDocView* sender);

// Switches the pivot tool; the pivot is placed afresh by the next press.
void TogglePivot(COvrelaDoc& doc, CDocView* sender);
bool IsPivotMode(const COvrelaDoc& doc);
// Switches the pivot tool on with the pivot placed at a document point.
void SetPivotAt(COvrelaDoc& doc, CDocView* sender, QPoint at);
// Switches the pivot tool off, its pivot released.
void ReleasePivot(COvrelaDoc& doc, CDocView* sender);

// The filter of the dialog that picks a picture file, in the form
// "label|patterns|label|patterns||".
QString ImageFileFilter();
