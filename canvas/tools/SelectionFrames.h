#pragma once

#include "canvas/HitTest.h"

#include <QPoint>

class CCanvasGeometry;
class CKLayerList;
class QPainter;

// What the canvas draws over the composite to show the selection: the dotted
// frames of the selected layers (red for layers turning about the pivot) and
// the canvas's own frame when it alone is selected. A layer being resized by
// a handle is framed turned about its drag-start centre, as it is drawn.
void DrawSelectionFrames(QPainter& painter, const CCanvasGeometry& geometry,
                         const CKLayerList& list, const CResizeDrag& resizing);

// The pivot's two red guide lines across the window, while the pivot is placed.
void DrawPivotGuides(QPainter& painter, const CCanvasGeometry& geometry, const CKLayerList& list);

// The rubber band between two document points, dotted grey.
void DrawRubberBand(QPainter& painter, const CCanvasGeometry& geometry, QPoint from, QPoint to);
