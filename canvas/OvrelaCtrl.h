#pragma once

#include "canvas/CanvasCursors.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/tools/CanvasTool.h"
#include "render/BackgroundLevels.h"
#include "render/ImageResizeCache.h"
#include "render/LowResCache.h"
#include "render/ScreenCompositor.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QMenu>
#include <QPointer>

#include <cstdint>
#include <limits>
#include <memory>

class CAppSettings;
class CCacheMan;
class CCommandTable;
class CPictureNotifier;
class COvrelaDoc;
class COvrelaView;
struct CommandState;
class QScrollBar;

// The canvas: the child window of the view that shows the document's current
// layer list over a checkerboard, with both scroll bars. It zooms and scrolls
// and paints; what the left button does is its current tool's, to which it
// hands every pointer event as document points and key flags. The right
// button opens the canvas's menu.
class COvrelaCtrl : public QAbstractScrollArea, public CCanvasToolHost {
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

    const CCanvasGeometry& Geometry() const override { return geometry; }
    KPointF ClientToDoc(QPoint client) const { return geometry.ClientToDoc(client); }
    KPointF DocToClient(KPointF doc) const { return geometry.DocToClient(doc); }

    void ZoomAt(int zoomIndex, QPoint client);
    void ResetForDocument(int zoomIndex);
    // Runs the pointer's handling again where it last was, so the cursor and a
    // drag follow a change of the keys or the view at once.
    void ResyncMouseMove();

    void SetCompositeDirty() { compositeDirty = true; }
    bool IsCompositeDirty() const { return compositeDirty; }
    // Whether the last composite drew every layer from its own picture, with
    // nothing standing in for a picture still being decoded or scaled.
    bool CompositeComplete() const { return compositeComplete; }
    // On (as made), a repaint never waits for a large picture or a new zoom
    // level: they are made on other threads and shown once there. Off, every
    // repaint makes what it draws at once, however long that takes.
    void SetBackgroundWork(bool on);

    // Where the pointer last was on the canvas: the place for pasted and
    // dropped layers.
    QPoint LastPointerPosition() const { return lastPointer; }
    bool DragInProgress() const { return tool->Dragging(); }
    bool PointerOverApp() const { return pointerOverApp; }

    CHitResult HitTest(QPoint client, bool preferSelected) override;

    // The context menu last opened, while it is open.
    QMenu* ContextMenu() const { return contextMenu; }
    // The client point of the last right-button release.
    QPoint ContextPoint() const { return contextPoint; }
    CommandState MenuCommandState(int command) const;
    void RunMenuCommand(int command);

    CImageResizeCache& ResizeCache() { return resizeCache; }
    CLowResCache& LowResCache() { return lowResCache; }

    // What the tools are given (CCanvasToolHost).
    COvrelaDoc* Document() const override;
    CDocView* View() const override;
    const CAppSettings& Settings() const override { return settings; }
    void RepaintComposite() override;
    void RepaintOverlay() override;
    void Invalidate() override;
    void RefreshLayout() override;
    // Recomputes the extent and both scroll bars; true when a scroll position
    // had to be pulled back.
    bool UpdateScrollRanges() override;
    void SetCursorIndex(int index) override;
    void ReportPointer(QPoint docPoint) override;
    void TakeFocus() override;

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
    std::optional<QSize> Extent() const;
    void ReportNoPointer();
    void RefreshModified();
    CPointerEvent PointerAt(QPoint client, int flags) const;
    // Ends a drag cut short: the tool ends it as its release would.
    void CancelMode();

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
    // Repaints when pictures decoded on other threads arrive in cacheMan.
    void ListenTo(CCacheMan& cacheMan);
    void RefreshWhenReady();

    COvrelaView& view;
    CAppSettings& settings;
    QPointer<QObject> viewBar;
    CCanvasGeometry geometry;
    CCanvasCursors cursors;
    CImageResizeCache resizeCache;
    CLowResCache lowResCache;
    CBackgroundLevels levels{resizeCache};
    QPointer<CPictureNotifier> heardNotifier;
    bool backgroundWork = true;
    COpaqueAreas opaqueAreas;
    QImage backBuffer;
    bool compositeDirty = true;
    bool compositeComplete = true;
    bool pointerOverApp = false;
    bool ctrlDown = false;
    // While set, the scroll bars' signals are the program's own changes.
    int updatingBars = 0;

    QPoint lastPointer;
    int lastFlags = 0;
    const CCommandTable* commands = nullptr;
    QPointer<QMenu> contextMenu;
    QPoint contextPoint;
    std::unique_ptr<CCanvasTool> tool;
};

// The key flags of a mouse message.
int MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
