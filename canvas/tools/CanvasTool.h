#pragma once

#include "canvas/HitTest.h"
#include "model/KLayerList.h"

#include <QPoint>
#include <QString>

class CAppSettings;
class CCanvasGeometry;
class CDocView;
class COvrelaDoc;
class QPainter;

// The key flags of a pointer event: left button 1, right 2, Shift 4, Ctrl 8,
// middle button 16, Alt 32.
enum MouseKeyFlag {
    FlagLeft = 1,
    FlagRight = 2,
    FlagShift = 4,
    FlagCtrl = 8,
    FlagMiddle = 16,
    FlagAlt = 32,
};

// A pointer event as a tool sees it: where it is in the canvas's window and
// on the document, and its key flags.
struct CPointerEvent {
    QPoint client;
    QPoint doc; // the document pixel under the pointer, truncated toward zero
    int flags = 0;
};

// What the canvas offers its tools: the document and the view that edits it,
// the mapping of window pixels, the hit test, and the canvas's own repainting,
// cursor and scroll ranges.
class CCanvasToolHost {
public:
    virtual ~CCanvasToolHost() = default;

    // The document, or nothing once it is gone.
    virtual COvrelaDoc* Document() const = 0;
    // The view the canvas belongs to: the sender of the tools' edits.
    virtual CDocView* View() const = 0;
    virtual const CCanvasGeometry& Geometry() const = 0;
    virtual const CAppSettings& Settings() const = 0;
    virtual CHitResult HitTest(QPoint client, bool preferSelected) = 0;

    // The composite is drawn again and the window repainted at once.
    virtual void RepaintComposite() = 0;
    // The window repainted at once over the composite as it is.
    virtual void RepaintOverlay() = 0;
    // The window repainted soon.
    virtual void Invalidate() = 0;
    // Scroll ranges, composite and window all afresh.
    virtual void RefreshLayout() = 0;
    // True when a scroll position had to be pulled back.
    virtual bool UpdateScrollRanges() = 0;
    virtual void SetCursorIndex(int index) = 0;
    // The document pixel under the pointer, for the status bar.
    virtual void ReportPointer(QPoint docPoint) = 0;
    virtual void TakeFocus() = 0;
    // What the tool shows beside the canvas changed (its pairs, its fit).
    virtual void ToolStateChanged() {}
};

// What the left button does on the canvas. The canvas widget translates its
// events and hands them to the current tool, which edits the document through
// the functions of edits/ and draws what it shows over the composite. Tools
// include no widget header.
class CCanvasTool {
public:
    virtual ~CCanvasTool() = default;

    virtual void Press(const CPointerEvent& event) = 0;
    // The pointer moved, with the button down or not.
    virtual void Move(const CPointerEvent& event) = 0;
    virtual void Release(const CPointerEvent& event) = 0;
    // A drag cut short (Esc, the window or the focus lost) ends as its release
    // would have, with the key flags last seen.
    virtual void Cancel() = 0;
    // A key the canvas does not use itself; true when the tool took it.
    virtual bool Key(int /*key*/, int /*flags*/) { return false; }

    // Whether the button is down on the canvas for this tool.
    virtual bool Dragging() const = 0;
    // The layer being resized by a handle, whose box turns about the centre
    // it had when the drag started; none otherwise.
    virtual CResizeDrag Resizing() const { return {}; }

    // Drawn over the composite at every repaint while the pointer is over
    // the program or the tool drags.
    virtual void PaintOverlay(QPainter& /*painter*/, const CKLayerList& /*list*/) const {}
    // What the status bar says while the tool is current; empty leaves it.
    virtual QString StatusText() const { return {}; }
    // The state the canvas draws: the document's, or the tool's preview of a
    // change it has not made yet.
    virtual LayerListPtr Shown(const LayerListPtr& current) const { return current; }
};
