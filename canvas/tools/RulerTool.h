#pragma once

#include "canvas/tools/CanvasTool.h"
#include "edits/MeasureEdits.h"

#include <optional>

// The ruler ("ものさし"): a drag draws a line between two canvas pixels and
// the view shows its length in canvas pixels and its angle. The line stays
// until the tool is left or another line is drawn; the straighten and
// scale-to-length commands work from it. The ruler never changes the document.
class CRulerTool : public CCanvasTool {
public:
    explicit CRulerTool(CCanvasToolHost& host) : host(host) {}

    void Press(const CPointerEvent& event) override;
    void Move(const CPointerEvent& event) override;
    void Release(const CPointerEvent& event) override;
    void Cancel() override { down = false; }
    bool Dragging() const override { return down; }
    void PaintOverlay(QPainter& painter, const CKLayerList& list) const override;
    QString StatusText() const override;

    // The line measured, from the centre of the pressed pixel to the centre
    // of the pixel under the pointer; nothing before a drag.
    std::optional<CMeasuredLine> Line() const;

    // The angle as the view shows it: degrees counterclockwise from pointing
    // right, so a line rising to the right has a positive angle.
    static double ShownDegrees(const CMeasuredLine& line);
    static QString Describe(const CMeasuredLine& line);

private:
    CCanvasToolHost& host;
    bool down = false;
    std::optional<QPoint> from;
    QPoint to;
};
