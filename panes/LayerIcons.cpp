/*
 * Paints the layer list's icons with code, each one a painter function handed to VectorIcon.
 * Coordinates stay within 0 to 16, and 1-pixel outlines sit on half-pixel positions. IconKindOf
 * maps a layer's type to a kind: the canvas type to Canvas, the fill type to Ellipse or Rectangle
 * by its ellipse flag, and every other type to Image. LayerIcon turns a kind into a painter, and
 * EyeIcon picks the open or closed eye.
 */
#include "panes/LayerIcons.h"

#include "gui/VectorIcon.h"
#include "model/KLayerF.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Shared border colour of every icon's outline and of the open eye.
const QColor outline(96, 96, 96);
// Fill of the shape icons and stroke of the closed eye, which makes the closed eye fainter than
// the open one.
const QColor shapeGrey(150, 150, 150);

QPen Outline() {
    // Square caps and miter joins keep the outlined corners sharp.
    return QPen(outline, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// A white sheet with a grey border and a folded corner.
void DrawCanvas(QPainter& p) {
    // The top-right corner is cut from (10.5, 1.5) to (13.5, 4.5); the triangle drawn afterwards
    // fills that cut as the fold.
    QPainterPath sheet;
    sheet.moveTo(2.5, 1.5);
    sheet.lineTo(10.5, 1.5);
    sheet.lineTo(13.5, 4.5);
    sheet.lineTo(13.5, 14.5);
    sheet.lineTo(2.5, 14.5);
    sheet.closeSubpath();
    p.setPen(Outline());
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setBrush(QColor(224, 224, 224));
    p.drawPolygon(QPolygonF({QPointF(10.5, 1.5), QPointF(10.5, 4.5), QPointF(13.5, 4.5)}));
}

// A small landscape: sky, sun, two hills.
void DrawImage(QPainter& p) {
    // Sky, sun and hills are filled without a pen, and the frame's outline is drawn last so it
    // covers the fill edges.
    const QRectF frame(0.5, 2.5, 15, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 200, 240));
    p.drawRect(frame);
    p.setBrush(QColor(250, 200, 50));
    p.drawEllipse(QPointF(11.5, 5.8), 1.6, 1.6);
    p.setBrush(QColor(60, 150, 70));
    p.drawPolygon(
        QPolygonF({QPointF(0.5, 13.5), QPointF(0.5, 10), QPointF(5, 6), QPointF(9.5, 10.5),
                   QPointF(12, 8.5), QPointF(15.5, 11.5), QPointF(15.5, 13.5)}));
    p.setPen(Outline());
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
}

void DrawShape(QPainter& p, bool ellipse) {
    p.setPen(Outline());
    p.setBrush(shapeGrey);
    const QRectF box(2.5, 2.5, 11, 11);
    if (ellipse)
        p.drawEllipse(box);
    else
        p.drawRect(box);
}

// An open eye: the outline of the lids and the iris.
void DrawOpenEye(QPainter& p) {
    QPainterPath lids;
    lids.moveTo(1.5, 8);
    // Two quadratic curves through the same end points, (1.5, 8) and (14.5, 8), make the upper and
    // lower lids.
    lids.quadTo(8, 1, 14.5, 8);
    lids.quadTo(8, 15, 1.5, 8);
    // The curved eyes turn on antialiasing; the straight-edged icons leave it off.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(outline, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(lids);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QPointF(8, 8), 2.4, 2.4);
}

// A closed eye, faint: the lower lid with its lashes.
void DrawClosedEye(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(shapeGrey, 1.2));
    p.setBrush(Qt::NoBrush);
    QPainterPath lid;
    lid.moveTo(1.5, 7);
    lid.quadTo(8, 12.5, 14.5, 7);
    p.drawPath(lid);
    // Three short strokes below the lid are the lashes.
    p.drawLine(QPointF(4, 9.5), QPointF(3, 11.5));
    p.drawLine(QPointF(8, 10.3), QPointF(8, 12.8));
    p.drawLine(QPointF(12, 9.5), QPointF(13, 11.5));
}

} // namespace

QIcon EyeIcon(bool shown) {
    return VectorIcon(shown ? DrawOpenEye : DrawClosedEye);
}

QIcon LayerIcon(LayerIconKind kind) {
    switch (kind) {
    case LayerIconKind::Canvas:
        return VectorIcon(DrawCanvas);
    case LayerIconKind::Image:
        return VectorIcon(DrawImage);
    case LayerIconKind::Rectangle:
        return VectorIcon([](QPainter& p) { DrawShape(p, false); });
    case LayerIconKind::Ellipse:
        return VectorIcon([](QPainter& p) { DrawShape(p, true); });
    }
    // Reached only for a value outside the enumerators, giving a null icon.
    return {};
}

LayerIconKind IconKindOf(const CKLayer& layer) {
    switch (layer.GetType()) {
    case LayerTypeCanvas:
        return LayerIconKind::Canvas;
    case LayerTypeFill:
        // The cast relies on every layer of LayerTypeFill being a CKLayerF.
        return static_cast<const CKLayerF&>(layer).ellipse ? LayerIconKind::Ellipse
                                                           : LayerIconKind::Rectangle;
    default:
        return LayerIconKind::Image;
    }
}
