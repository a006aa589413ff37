#pragma once

#include "canvas/HitTest.h"

#include <QPoint>

#include <vector>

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

// The lines a dragged layer snapped to, solid magenta across the window: x of
// vertical lines and y of horizontal ones, on canvas pixel boundaries.
void DrawSnapGuides(QPainter& painter, const CCanvasGeometry& geometry,
                    const std::vector<double>& xs, const std::vector<double>& ys);

// The rubber band between two document points, dotted grey.
void DrawRubberBand(QPainter& painter, const CCanvasGeometry& geometry, QPoint from, QPoint to);
