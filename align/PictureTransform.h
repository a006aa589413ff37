#pragma once

#include <QPointF>

// Where the pixels of a picture land on the canvas, in the form an image layer
// can hold: a mirror, a scale per axis of the picture, a turn and a move, never
// a shear. Picture and canvas coordinates name pixel centres, so picture pixel
// (i, j) is the point (i, j); Y grows downward and a positive turn is clockwise
// on screen.
//
//   canvas = offset + R(rotation) · diag(scaleX, scaleY) · (mirrored ? (-u, v) : (u, v))
//
// Scales are positive; a transform that needs a negative scale is mirrored.
struct PictureTransform {
    double rotation = 0; // degrees, clockwise on screen
    double scaleX = 1;
    double scaleY = 1;
    bool mirrored = false; // the picture is mirrored left to right before it is scaled
    QPointF offset;        // where picture point (0, 0) lands

    QPointF Map(QPointF picture) const;
    // The picture point that lands on canvas; the picture's origin when the
    // transform cannot be inverted (a zero scale).
    QPointF Unmap(QPointF canvas) const;
    // The same transform followed by a move.
    PictureTransform Moved(QPointF by) const;
};

// A plane affine map x' = a·x + b·y + tx, y' = c·x + d·y + ty, for composing
// and fitting transforms before they are taken apart into a PictureTransform.
struct AffineMap {
    double a = 1, b = 0, c = 0, d = 1;
    double tx = 0, ty = 0;

    QPointF Map(QPointF p) const {
        return {a * p.x() + b * p.y() + tx, c * p.x() + d * p.y() + ty};
    }
    double Determinant() const { return a * d - b * c; }
    // This map applied after first.
    AffineMap After(const AffineMap& first) const;
    // The inverse; the identity when there is none.
    AffineMap Inverted() const;
};

AffineMap ToAffine(const PictureTransform& transform);

// The nearest transform without shear: the second column of the linear part
// gives the turn and scaleY, the first column's part along the turned X axis
// gives scaleX, mirrored when it points backwards. Exact for maps made of
// turns, scales along the picture's axes and mirrors.
PictureTransform FromAffine(const AffineMap& map);
