/*
 * Builds the canvas cursors once: stock Qt shapes for the arrow, the sizing cursors and moving,
 * and four pivot-tool cursors drawn as vector paths. The drawing helpers add strokes and arrow
 * heads to one path, and Drawn renders it into a 32-pixel cursor with its hot spot at the centre.
 * At returns a cursor by table index.
 */
#include "canvas/CanvasCursors.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

constexpr int side = 32;
// Example: side 32 puts the centre, and the hot spot, at (16, 16).
constexpr qreal centre = side / 2.0;

// An arrow head at tip pointing along (dx, dy).
void AddHead(QPainterPath& path, QPointF tip, qreal dx, qreal dy) {
    // The direction is scaled to 5 pixels, and a perpendicular of the same length spreads the
    // head's two strokes.
    const qreal length = std::hypot(dx, dy);
    const QPointF along(dx / length * 5, dy / length * 5);
    const QPointF across(-along.y(), along.x());
    path.moveTo(tip - along + across);
    path.lineTo(tip);
    path.lineTo(tip - along - across);
}

// A line from a to b with a head at each end.
void AddDoubleArrow(QPainterPath& path, QPointF a, QPointF b) {
    path.moveTo(a);
    path.lineTo(b);
    // Each head points outward: at a the direction is from b to a.
    AddHead(path, a, a.x() - b.x(), a.y() - b.y());
    AddHead(path, b, b.x() - a.x(), b.y() - a.y());
}

// Black strokes on a white outline, so the cursor shows on any picture.
QCursor Drawn(const QPainterPath& path) {
    // The pixmap is sized for the screen's pixel ratio, at least 1, so the cursor stays sharp on
    // high-density screens.
    const qreal ratio = qMax<qreal>(1, qApp ? qApp->devicePixelRatio() : 1);
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half-pixel shift centres the 1-pixel strokes on whole pixels so they stay crisp.
    painter.translate(0.5, 0.5);
    // The wide white stroke goes first, so the thin black one lies on top.
    painter.strokePath(path, QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(path, QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.end();
    return QCursor(pixmap, int(centre), int(centre));
}

QCursor ThinCross() {
    QPainterPath path;
    path.moveTo(centre - 10, centre);
    path.lineTo(centre + 10, centre);
    path.moveTo(centre, centre - 10);
    path.lineTo(centre, centre + 10);
    return Drawn(path);
}

QCursor LeftRight() {
    QPainterPath path;
    AddDoubleArrow(path, {centre - 11, centre}, {centre + 11, centre});
    path.moveTo(centre, centre - 4);
    path.lineTo(centre, centre + 4);
    return Drawn(path);
}

QCursor UpDown() {
    QPainterPath path;
    AddDoubleArrow(path, {centre, centre - 11}, {centre, centre + 11});
    path.moveTo(centre - 4, centre);
    path.lineTo(centre + 4, centre);
    return Drawn(path);
}

QCursor FourDiagonals() {
    QPainterPath path;
    const qreal d = 9;
    AddDoubleArrow(path, {centre - d, centre - d}, {centre + d, centre + d});
    AddDoubleArrow(path, {centre + d, centre - d}, {centre - d, centre + d});
    return Drawn(path);
}

} // namespace

CCanvasCursors::CCanvasCursors() {
    const Qt::CursorShape sizing[] = {Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                      Qt::SizeBDiagCursor};
    table[CursorArrow] = QCursor(Qt::ArrowCursor);
    // Fills entries 1..8 with horizontal, forward diagonal, vertical and backward diagonal sizing,
    // then the same four again.
    for (int i = 0; i < 8; ++i)
        table[1 + i] = QCursor(sizing[i % 4]);
    table[CodeInside] = QCursor(Qt::ArrowCursor);
    table[CodePlacePivot] = ThinCross();
    table[CodePivotVertical] = LeftRight();
    table[CodePivotHorizontal] = UpDown();
    table[CodePivotCentre] = FourDiagonals();
    table[CursorMove] = QCursor(Qt::SizeAllCursor);
}

const QCursor& CCanvasCursors::At(int index) const {
    // Any index outside the table falls back to the arrow, so -1 gives the arrow.
    return table[size_t(index >= 0 && index < cursorCount ? index : CursorArrow)];
}
