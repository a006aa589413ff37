#pragma once

#include "canvas/CanvasCursors.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/CompareCounter.h"
#include "canvas/CompareView.h"
#include "canvas/tools/CanvasTool.h"
#include "canvas/tools/CanvasTools.h"
#include "edits/MeasureEdits.h"
#include "edits/NudgeEdits.h"
#include "render/BackgroundLevels.h"
#include "render/ImageResizeCache.h"
#include "render/LowResCache.h"
#include "render/PixelReadout.h"
#include "render/ScreenCompositor.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

class CAppSettings;
class CCacheMan;
class CCommandTable;
class CPictureNotifier;
class COvrelaDoc;
class COvrelaView;
struct CommandState;
class QKeyEvent;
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
    // The frame's commands, which the context menu shows and runs; the canvas
    // adds its own, placing and releasing the pivot, to them.
    void SetCommandTable(CCommandTable* table);

    const CCanvasGeometry& Geometry() const override { return geometry; }
    KPointF ClientToDoc(QPoint client) const { return geometry.ClientToDoc(client); }
    KPointF DocToClient(KPointF doc) const { return geometry.DocToClient(doc); }

    void ZoomAt(int zoomIndex, QPoint client);
    void ResetForDocument(int zoomIndex);
    // The largest zoom that shows the whole canvas, or the selected layers,
    // and centres it; any factor below 100 %.
    void FitToWindow();
    void FitToSelection();
    bool CanFitSelection() const;
    // A project made from pictures: fitted to the window once the canvas has
    // its size, when it would not fit at the zoom it has.
    void FitWhenShownIfLarger();
    // After every change of the document: a new project that held nothing
    // is fitted the same way when its first pictures come in.
    void FitFirstPictures();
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

    // What the left button does; see canvas/tools/CanvasTools.h.
    void SetTool(CanvasToolId id);
    CanvasToolId Tool() const { return toolId; }
    CCanvasTool* CurrentTool() const { return tool.get(); }
    bool PointerOverApp() const { return pointerOverApp; }
    // Seen through (the overlay window), the canvas leaves transparent every
    // pixel no layer covers, for the window behind to show; the back buffer
    // then has alpha. The exported and copied pictures never change.
    void SetSeeThrough(bool on);
    bool SeeThrough() const { return seeThrough; }

    CHitResult HitTest(QPoint client, bool preferSelected) override;

    // The compare views (OvrelaCtrl_Compare.cpp): they change only what the
    // canvas shows, never the document.
    const CCompareOptions& CompareOptions() const { return compare; }
    void SetCompareMode(CompareMode mode);
    // The view bar's settings: the threshold, ignoring anti-aliasing, and the
    // blink interval in ms.
    void SetCompareSettings(double threshold, bool ignoreAntialiasing, int blinkInterval);
    // Is there a layer to compare: an image or fill layer selected?
    bool CanCompare() const;
    // Which side the blink view or the peek key shows now.
    bool ShowsBehind() const {
        return peeking || (compare.mode == CompareMode::Blink && blinkBehind);
    }
    const CCompareCache& CompareCache() const { return compareCache; }
    const CCompareCounter& CompareCounter() const { return counter; }
    // The document changed: the views draw their pictures afresh.
    void InvalidateCompare();
    // The status bar's count follows soon, after what changed settles.
    void RefreshCompareStatusSoon();
    // The key held to show B alone.
    static constexpr int peekKey = Qt::Key_B;
    // The line the ruler measured, while it is the tool and not dragging.
    std::optional<CMeasuredLine> RulerLine() const;
    // The canvas pixel doc read out of the state shown: every visible layer's
    // source pixel and colour, and the composite's colour. Pictures that are
    // not in memory are never decoded for it (OvrelaCtrl_Readout.cpp).
    CPixelReadout ReadoutAt(QPoint doc) const;
    // How "長さを指定" asks for the length; a dialog unless set.
    std::function<std::optional<CLengthRequest>(double measured)> askLength;

    // The context menu last opened, while it is open.
    QMenu* ContextMenu() const { return contextMenu; }
    // The client point of the last right-button release.
    QPoint ContextPoint() const { return contextPoint; }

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
    void ToolStateChanged() override { Q_EMIT toolStateChanged(); }

Q_SIGNALS:
    // A compare view was turned on or off.
    void compareShown(bool shown);
    // The document pixel under the pointer, or noPointer twice when the
    // pointer left the canvas.
    void pointerPositionChanged(int x, int y);
    // What lies under the pointer, after each position reported, while
    // anything listens; the composite's colour is what the status bar shows.
    void pointerReadout(const CPixelReadout& readout);
    // The left button went down on the canvas, over the document pixel doc.
    void canvasClicked(QPoint doc);
    // The compare views' count for the status bar; empty when none is shown.
    void compareStatusChanged(const QString& text);
    // Another tool became current, or the current one changed what it shows
    // beside the canvas.
    void toolChanged();
    void toolStateChanged();
    // A line for the status bar, after a command of the canvas.
    void statusMessage(const QString& text);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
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
    // Fitting the view (OvrelaCtrl_Fit.cpp).
    void FitTo(const QRect& docRect);
    void ReportZoom();
    void TakePendingFit();
    void AddViewCommands(CCommandTable& table);
    // Alt+arrow moves the selected layers (OvrelaCtrl_Fit.cpp).
    bool NudgeKey(const QKeyEvent& event);
    // The ruler's commands (OvrelaCtrl_Ruler.cpp).
    void AddRulerCommands(CCommandTable& table);
    bool CanEditFromRuler() const;
    // The snapping toggle (OvrelaCtrl_Readout.cpp).
    void AddSnapCommand(CCommandTable& table);
    void Straighten(LineDirection direction);
    void ScaleToLength();
    void OnPointerOverApp(bool over);
    void OnCtrlKeyChanged(bool down);
    int CurrentButtons() const;
    void ResyncMouseMove(int flags);

    // The right button and the context menu (OvrelaCtrl_Menu.cpp).
    void RightPress(QPoint at);
    void RightRelease(QPoint at);
    void ShowContextMenu();
    void AddPivotCommands(CCommandTable& table);
    // Choosing the point-pair tool and aligning automatically (OvrelaCtrl_Align.cpp).
    void AddAlignCommands(CCommandTable& table);
    void AlignAutomatically();
    // The document pixel under a client point, where pasted and dropped
    // blocks go toward.
    QPoint DocPixelAt(QPoint client) const;

    // Pictures and project files dropped on the canvas (OvrelaCtrl_Drop.cpp).
    int Drop(const QDropEvent& event);

    // The compare views (OvrelaCtrl_Compare.cpp).
    void AddCompareCommands(CCommandTable& table);
    void AddCompareView(CCommandTable& table, int command, CompareMode mode);
    bool ComparesNow() const;
    CCompareSurface CompareSurface(const CKLayerList& list) const;
    void PaintCompare(QPainter& painter, const CKLayerList& list, int index);
    void PaintSurface(QPainter& painter, const QImage& picture, QPoint at = {});
    void PaintSwipe(QPainter& painter, const CCompareFrame& frame);
    void PaintSideLabel(QPainter& painter, const QString& text, QPoint corner, bool alignRight);
    void RefreshCompareStatus();
    void ShowCompareStatus(const QString& text);
    bool Peek(bool down);
    void ApplySwipeDirection();

    // Painting (OvrelaCtrl_Paint.cpp).
    QRect VisibleBufferRect() const;
    QImage::Format BufferFormat() const;
    void RenderComposite(const LayerListPtr& list);
    // Draws each list into its picture (the checkerboard alone for none) in
    // one pass of the caches; the zoom levels of keep, the list the canvas
    // shows otherwise, are kept too. True when nothing stood in for a picture.
    bool RenderLists(const std::vector<std::pair<const CKLayerList*, QImage*>>& jobs,
                     const CKLayerList* keep = nullptr);
    void KeepLevelsOf(const CKLayerList& list);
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
    COpaqueAreas opaqueAreas;
    CBackgroundLevels levels{resizeCache, opaqueAreas};
    QPointer<CPictureNotifier> heardNotifier;
    // While more zoom levels are being made, the arrivals share a repaint.
    static constexpr int arrivalsRepaintMs = 100;
    QTimer arrivalsRepaint;
    bool backgroundWork = true;
    QImage backBuffer;
    bool compositeDirty = true;
    bool compositeComplete = true;
    // The state the back buffer shows.
    std::weak_ptr<CKLayerList> renderedList;
    bool pointerOverApp = false;
    bool ctrlDown = false;
    // While set, the scroll bars' signals are the program's own changes.
    int updatingBars = 0;
    bool pendingFit = false;
    // The document held only the canvas when last seen.
    bool documentWasEmpty = true;
    CNudgeRun nudges;

    QPoint lastPointer;
    int lastFlags = 0;
    CCommandTable* commands = nullptr;
    QPointer<QMenu> contextMenu;
    QPoint contextPoint;
    std::unique_ptr<CCanvasTool> tool;
    CanvasToolId toolId{};

    CCompareOptions compare;
    CCompareCache compareCache;
    CCompareCounter counter;
    QTimer blinkTimer;
    bool blinkBehind = false;
    bool peeking = false;
    bool statusScheduled = false;
    QString compareStatus;
    // A compare view was painted last, not the back buffer.
    bool bufferHoldsCompare = false;
    bool seeThrough = false;
};

// The key flags of a mouse message.
int MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
