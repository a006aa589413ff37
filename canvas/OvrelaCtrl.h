#pragma once

#include "canvas/CanvasCursors.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/HandleResize.h"
#include "canvas/HitTest.h"
#include "model/KLayerList.h"
#include "render/ImageResizeCache.h"
#include "render/LowResCache.h"
#include "render/ScreenCompositor.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QPolygon>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

class CAppSettings;
class CCommandTable;
struct CommandState;
class CKLayerI;
class COvrelaDoc;
class COvrelaView;
class CRasterTarget;
class QScrollBar;

// The canvas: the child window of the view that shows the document's current
// layer list over a checkerboard, with both scroll bars. It zooms and scrolls,
// selects, moves, copies and resizes layers with the left button, places and
// drags the pivot, and draws frames around the selected layers while the
// pointer is over the program. Every drag is one undo step.
class COvrelaCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The status bar shows nothing for this position.
    static constexpr int32_t noPointer = std::numeric_limits<int32_t>::min();

    COvrelaCtrl(COvrelaView& view, CAppSettings& settings, QWidget* parent = nullptr);
    ~COvrelaCtrl() override;

    // The view bar is told of every zoom change.
    void SetViewBar(QObject* bar) { viewBar = bar; }
    // The frame's commands, which the context menu shows and runs.
    void SetCommandTable(const CCommandTable* table) { commands = table; }

    const CCanvasGeometry& Geometry() const { return geometry; }
    KPointF ClientToDoc(QPoint client) const { return geometry.ClientToDoc(client); }
    KPointF DocToClient(KPointF doc) const { return geometry.DocToClient(doc); }

    // Recomputes the extent and both scroll bars; true when a scroll position
    // had to be pulled back.
    bool UpdateScrollRanges();
    void ZoomAt(int zoomIndex, QPoint client);
    // Scroll ranges, composite and window all afresh.
    void RefreshLayout();
    // The document is shown anew: scroll positions 0, the given zoom, caches empty.
    void ResetForDocument(int zoomIndex);
    // Runs the pointer's handling again where it last was, so the cursor and a
    // drag follow a change of the keys or the view at once.
    void ResyncMouseMove();

    void SetCompositeDirty() { compositeDirty = true; }
    bool IsCompositeDirty() const { return compositeDirty; }
    void Invalidate();

    // Where the pointer last was on the canvas: the place for pasted and
    // dropped layers.
    QPoint LastPointerPosition() const { return lastPointer; }
    bool DragInProgress() const { return drag.buttonDown; }
    bool PointerOverApp() const { return pointerOverApp; }

    CHitResult HitTest(QPoint client, bool preferSelected);

    // The context menu last opened, while it is open.
    QMenu* ContextMenu() const { return contextMenu; }
    // The client point of the last right-button release.
    QPoint ContextPoint() const { return contextPoint; }
    CommandState MenuCommandState(int command) const;
    void RunMenuCommand(int command);

    CImageResizeCache& ResizeCache() { return resizeCache; }
    CLowResCache& LowResCache() { return lowResCache; }

Q_SIGNALS:
    // The document pixel under the pointer, or noPointer twice when the
    // pointer left the canvas.
    void pointerPositionChanged(int x, int y);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // What a left-button drag remembers from its press to its release.
    struct DragState {
        bool buttonDown = false;
        // The document knows of the drag from press to release, and the drag
        // knows the state it works on.
        bool gestureOpen = false;
        LayerListPtr pressState;
        LayerListPtr editState;
        QPoint pressPoint;
        QPoint pressDoc;
        CHitRecord pressHit;
        int pressFlags = 0;
        bool pressedOnSelected = false;
        CHitRecord secondHit;
        bool dragStarted = false;
        bool editBegun = false;
        QPoint lastDoc;
        bool rubberBand = false;

        // Moving and copying: the state's layers as they were, the same with a
        // clone of every moving layer left in its place, and the moving layers.
        std::vector<LayerPtr> moveLayers;
        std::vector<uint32_t> moveSelection;
        std::vector<LayerPtr> copyLayers;
        std::vector<uint32_t> copySelection;
        bool copyMode = false;
        std::vector<LayerPtr> moving;

        // Resizing by a handle.
        CEdges startEdges;
        KRectF startRectF;
        KPointF dragStartCentre;
        CImageResize image;
    };

    COvrelaDoc* Document() const;
    LayerListPtr CurrentList() const;
    std::optional<QSize> Extent() const;
    CResizeDrag ResizingLayer() const;
    bool IsResizeDragOf(int index) const;
    void SetCursorIndex(int index);
    void ReportPointer(QPoint docPoint);
    void ReportNoPointer();
    void RepaintNow();
    void RefreshModified();
    void TellViews(int hint);

    // Scrolling (OvrelaCtrl.cpp).
    void SyncScrollBars();
    void OnScrollAction(ScrollAxis axis, int action);
    void ScrollCommandOn(ScrollAxis axis, ScrollCommand command, int thumb = 0);
    void ScrollTo(ScrollAxis axis, int position);
    QScrollBar* Bar(ScrollAxis axis) const;
    bool HandleAppMessage(QEvent* event);
    void OnPointerOverApp(bool over);
    void OnCtrlKeyChanged(bool down);
    int CurrentButtons() const;
    void ResyncMouseMove(int flags);

    // Mouse editing (OvrelaCtrl_Mouse.cpp).
    LayerListPtr BeginDragEdit(int liveEdit);
    bool DragStateIsCurrent() const;
    void AbandonDrag();
    void EndGesture();
    void Press(QPoint at, int flags);
    void PressOnHandle(CKLayerList& list);
    void Drag(QPoint at, int flags);
    void Hover(QPoint at);
    void DragPivot(QPoint docPoint);
    void MoveLayers(QPoint docPoint, int flags);
    void BeginMove();
    // The movement of a handle since the press and the pointer now, both in
    // the layer's own axes.
    struct HandleMotion {
        QPoint movement;
        QPoint current;
    };
    HandleMotion MotionOnHandle(const CKLayer& layer, QPoint docPoint) const;
    bool ResizeChangesLayer(const CKLayer& layer, const HandleMotion& motion) const;
    void ResizeLayer(QPoint docPoint);
    void ResizeCanvas(CKLayerList& list, QPoint movement);
    bool ResizeImageLayer(CKLayerI& layer, QPoint movement, QPoint current);
    void Release(int flags);
    void ReleaseHandle();
    void SelectInBand(int flags);
    void ChangeSelection(const std::function<void(CKLayerList&)>& change);
    void CancelMode();

    // The right button and the context menu (OvrelaCtrl_Menu.cpp).
    void RightPress(QPoint at);
    void RightRelease(QPoint at);
    void ShowContextMenu();
    void SetPivotHere();
    void ReleasePivot();
    // The document pixel under a client point, where pasted and dropped
    // blocks go toward.
    QPoint DocPixelAt(QPoint client) const;

    // Pictures and project files dropped on the canvas (OvrelaCtrl_Drop.cpp).
    int Drop(const QDropEvent& event);

    // Painting (OvrelaCtrl_Paint.cpp).
    QRect VisibleBufferRect() const;
    void RenderComposite(const LayerListPtr& list);
    void DrawOverlays(QPainter& painter, const CKLayerList& list);
    QPolygon FrameOutline(const KRectF& rect, float rotation,
                          std::optional<KPointF> dragCentre) const;

    COvrelaView& view;
    CAppSettings& settings;
    QPointer<QObject> viewBar;
    CCanvasGeometry geometry;
    CCanvasCursors cursors;
    CImageResizeCache resizeCache;
    CLowResCache lowResCache;
    COpaqueAreas opaqueAreas;
    QImage backBuffer;
    bool compositeDirty = true;
    bool pointerOverApp = false;
    bool ctrlDown = false;
    int updatingBars = 0;

    QPoint lastPointer;
    int lastFlags = 0;
    const CCommandTable* commands = nullptr;
    QPointer<QMenu> contextMenu;
    QPoint contextPoint;
    DragState drag;
};

// The key flags of a mouse message: left button 1, right 2, Shift 4, Ctrl 8,
// middle button 16.
enum MouseKeyFlag { FlagLeft = 1, FlagRight = 2, FlagShift = 4, FlagCtrl = 8, FlagMiddle = 16 };
int MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
