/*
 * Tracks one press-drag-release as two canvas pixel positions and turns them into a line between
 * those pixels' centres, which the status text and the overlay both describe with the same
 * length-and-angle string. Press sets both ends and marks the drag, Move follows the pointer end
 * only while the button is down, and Release fixes that end. Nothing here clears the start point,
 * so the line stays after the release and Line yields nothing only before the first press.
 */
#include "canvas/tools/RulerTool.h"

#include "canvas/CanvasGeometry.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>

namespace {

// Measuring between centres: a drag from pixel (2,3) to pixel (5,7) runs from (2.5,3.5) to
// (5.5,7.5), a difference of 3 across and 4 down.
KPointF PixelCentre(QPoint pixel) {
    return {float(pixel.x()) + 0.5f, float(pixel.y()) + 0.5f};
}

QPointF ClientOf(const CCanvasGeometry& geometry, KPointF doc) {
    const KPointF client = geometry.DocToClient(doc);
    return {client.x, client.y};
}

} // namespace

void CRulerTool::Press(const CPointerEvent& event) {
    down = true;
    from = event.doc;
    to = event.doc;
    host.TakeFocus();
    host.RepaintOverlay();
}

void CRulerTool::Move(const CPointerEvent& event) {
    host.SetCursorIndex(CursorArrow);
    host.ReportPointer(event.doc);
    // The cursor and the pointer report are updated on every move, even when not dragging; the
    // repaint is skipped while the pointer stays on the same pixel.
    if (!down || event.doc == to)
        return;
    to = event.doc;
    host.RepaintOverlay();
}

void CRulerTool::Release(const CPointerEvent& event) {
    if (!down)
        return;
    to = event.doc;
    down = false;
    host.RepaintOverlay();
}

std::optional<CMeasuredLine> CRulerTool::Line() const {
    if (!from)
        return std::nullopt;
    return CMeasuredLine{PixelCentre(*from), PixelCentre(to)};
}

double CRulerTool::ShownDegrees(const CMeasuredLine& line) {
    // The sign is flipped from ScreenDegrees so that, as ShownDegrees promises, a line rising to
    // the right reads positive.
    const double degrees = -line.ScreenDegrees();
    return degrees == 0 ? 0.0 : degrees; // no "-0.0°"
}

QString CRulerTool::Describe(const CMeasuredLine& line) {
    return QCoreApplication::translate("CRulerTool", "長さ %1 px  角度 %2°")
        .arg(line.Length(), 0, 'f', 1)
        .arg(ShownDegrees(line), 0, 'f', 1);
}

QString CRulerTool::StatusText() const {
    const std::optional<CMeasuredLine> line = Line();
    return line ? Describe(*line) : QString();
}

// A dark line under a light dashed one shows on any picture; the length and
// angle stand beside the end the pointer holds.
void CRulerTool::PaintOverlay(QPainter& painter, const CKLayerList&) const {
    const std::optional<CMeasuredLine> line = Line();
    if (!line)
        return;
    const CCanvasGeometry& geometry = host.Geometry();
    const QPointF a = ClientOf(geometry, line->from);
    const QPointF b = ClientOf(geometry, line->to);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen under(QColor(0, 0, 0, 200), 3);
    // Cosmetic pens keep their 3- and 1-pixel widths whatever the painter's transform.
    under.setCosmetic(true);
    painter.setPen(under);
    painter.drawLine(a, b);
    QPen over(Qt::white, 1, Qt::DashLine);
    over.setCosmetic(true);
    painter.setPen(over);
    painter.drawLine(a, b);
    for (const QPointF& end : {a, b})
        painter.drawEllipse(end, 3.0, 3.0);
    const QString text = Describe(*line);
    const QRectF box = painter.fontMetrics().boundingRect(text).adjusted(-4, -2, 4, 2);
    // The label is the text's box padded by 4 and 2 pixels, its top-left placed 10 window pixels
    // right of and below the pointer's end.
    const QRectF label = box.translated(b + QPointF(10, 10) - box.topLeft());
    painter.fillRect(label, QColor(0, 0, 0, 170));
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, text);
    painter.restore();
}
