#pragma once

#include "edits/LayerEdits.h"
#include "model/Geometry.h"

class CDocView;
class COvrelaDoc;

// A line measured on the canvas with the ruler, in canvas pixels.
struct CMeasuredLine {
    KPointF from;
    KPointF to;

    double Length() const;
    // The line's direction on the screen in degrees, clockwise from pointing
    // right (the canvas's y axis points down), in (-180, 180].
    double ScreenDegrees() const;
};

enum class LineDirection { Level, Upright };

// The length a measured line should get, in canvas pixels, and whether both
// axes scale alike (as the length dialog asks it).
struct CLengthRequest {
    double length = 0;
    bool keepAspect = true;
};

// The smallest turn, in degrees clockwise on the screen, that makes the line
// level or upright: within -90 .. 90.
double StraighteningTurn(const CMeasuredLine& line, LineDirection direction);

// Turns the one selected picture by the straightening turn of the line, about
// its centre or the pivot, as one undo step. Refused for a line without
// length; unchanged when the line is level or upright already or no single
// picture is selected.
EditOutcome StraightenLayer(COvrelaDoc& doc, CDocView* sender, const CMeasuredLine& line,
                            LineDirection direction);

// Scales the one selected picture so that the line, drawn over it, gets the
// length given, as one undo step. With keepAspect both axes take the same
// factor; without it only the picture's own axis nearer to the line's
// direction changes. Refused for a line or a length of no size, a length the
// one axis cannot give, or a size beyond 32 bits.
EditOutcome ScaleLayerToLength(COvrelaDoc& doc, CDocView* sender, const CMeasuredLine& line,
                               double length, bool keepAspect);
