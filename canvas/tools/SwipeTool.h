#pragma once

#include "canvas/tools/CanvasTool.h"

// The swipe view's tool: a divider across the canvas with A on its left (or
// upper) side and B on the other, moved by pressing and dragging anywhere on
// the canvas. It only moves the divider; the document is never changed.
class CSwipeTool : public CCanvasTool {
public:
    explicit CSwipeTool(CCanvasToolHost& host) : host(host) {}

    void Press(const CPointerEvent& event) override;
    void Move(const CPointerEvent& event) override;
    void Release(const CPointerEvent& event) override;
    void Cancel() override { down = false; }
    bool Dragging() const override { return down; }
    QString StatusText() const override;

    // Where the divider is, as a share (0 to 1) of the window's width, or of
    // its height when it runs across.
    double Position() const { return position; }
    bool Horizontal() const { return horizontal; }
    void SetHorizontal(bool across);
    // The divider's place in window pixels along the axis it divides.
    int DividerAt() const;

private:
    void MoveTo(QPoint client);

    CCanvasToolHost& host;
    double position = 0.5;
    bool horizontal = false;
    bool down = false;
};
