// The canvas window: its messages, scrolling, zoom, wheel and keys.
#include "canvas/OvrelaCtrl.h"

#include "canvas/OvrelaView.h"
#include "canvas/PeekKey.h"
#include "document/OvrelaDoc.h"
#include "gui/AppSettings.h"
#include "gui/InternalUpdateAnchor.h"
#include "gui/WindowMessages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QScrollBar>
#include <QWheelEvent>

int MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    return (buttons & Qt::LeftButton ? FlagLeft : 0) | (buttons & Qt::RightButton ? FlagRight : 0) |
           (modifiers & Qt::ShiftModifier ? FlagShift : 0) |
           (modifiers & Qt::ControlModifier ? FlagCtrl : 0) |
           (buttons & Qt::MiddleButton ? FlagMiddle : 0) |
           (modifiers & Qt::AltModifier ? FlagAlt : 0);
}

// The Ctrl state is read once here, so the first OnCtrlKeyChanged compares against the real key
// rather than against false; the low-resolution cache is sized from the settings.
COvrelaCtrl::COvrelaCtrl(COvrelaView& view, CAppSettings& settings, QWidget* parent)
    : QAbstractScrollArea(parent), view(view), settings(settings),
      lowResCache(settings.lowResCacheMax),
      ctrlDown(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) {
    setObjectName(QStringLiteral("canvas"));
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking sends moves even with no button held, so the tool can follow a hovering
    // pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    // Every pixel is painted from the back buffer; nothing to erase first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Together with WA_OpaquePaintEvent, this keeps the system from clearing the viewport before
    // each paint; SetSeeThrough turns the opaque flag off again.
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    // One loop wires both bars; each lambda captures its axis, so a single handler serves either
    // bar.
    for (const ScrollAxis axis : {ScrollAxis::Horizontal, ScrollAxis::Vertical}) {
        QScrollBar* bar = Bar(axis);
        bar->setSingleStep(CCanvasGeometry::lineStep);
        // Qt emits actionTriggered after sliderPosition has moved but before the value has, so
        // OnScrollAction can still correct the bar.
        connect(bar, &QScrollBar::actionTriggered, this,
                [this, axis](int action) { OnScrollAction(axis, action); });
        // A thumb drag ends with a ThumbPosition command, which syncs the bars that ThumbTrack
        // left alone while the thumb moved.
        connect(bar, &QScrollBar::sliderReleased, this, [this, axis] {
            ScrollCommandOn(axis, ScrollCommand::ThumbPosition, Bar(axis)->value());
        });
    }
    // A tool must exist before anything else runs: the destructor, Extent and the key handlers all
    // dereference tool without a check.
    SetTool(CanvasTools().front().id);
    // A finished zoom level from levels triggers a repaint through RefreshWhenReady.
    connect(&levels, &CBackgroundLevels::levelBuilt, this, &COvrelaCtrl::RefreshWhenReady);
    // When started, the timer fires once after arrivalsRepaintMs (100 ms), so arrivals within that
    // time share a single Invalidate.
    arrivalsRepaint.setSingleShot(true);
    arrivalsRepaint.setInterval(arrivalsRepaintMs);
    connect(&arrivalsRepaint, &QTimer::timeout, this, &COvrelaCtrl::Invalidate);
    // Every change of the difference count schedules a status refresh; RefreshCompareStatusSoon
    // merges repeats into one queued call.
    connect(&counter, &CCompareCounter::changed, this, &COvrelaCtrl::RefreshCompareStatusSoon);
    // The peek key and Peek are handed over as a key code and a callback returning whether the
    // peek took effect.
    new CPeekKey(*this, peekKey, [this](bool down) { return Peek(down); });
}

// A drag cut short by the window closing still ends its edit, while the
// canvas can still answer its tool.
COvrelaCtrl::~COvrelaCtrl() {
    // Cancel runs here, before the members the tool calls back into are destroyed.
    if (tool->Dragging())
        tool->Cancel();
}

void COvrelaCtrl::SetTool(CanvasToolId id) {
    // The drag of the tool that goes ends as its release would have.
    if (tool && tool->Dragging())
        tool->Cancel();
    // Assigning the new tool destroys the old one, only after its drag was cancelled above.
    tool = CreateCanvasTool(id, *this);
    toolId = id;
    SetCursorIndex(CursorArrow);
    // A tool may show the document other than it is (a preview).
    compositeDirty = true;
    // repaint() paints at once, so the new tool's overlay and preview show before toolChanged
    // reaches listeners.
    RepaintOverlay();
    Q_EMIT toolChanged();
}

COvrelaDoc* COvrelaCtrl::Document() const {
    return view.Document();
}

CDocView* COvrelaCtrl::View() const {
    return &view;
}

void COvrelaCtrl::SetSeeThrough(bool on) {
    // Setting the same value again changes nothing and skips the redraw.
    if (seeThrough == on)
        return;
    seeThrough = on;
    // Opaque, every pixel is painted from the buffer; seen through, the
    // window's cleared pixels must stay as they are where the buffer is clear.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, !on);
    // With auto-fill off as well, nothing paints a background under transparent buffer pixels.
    viewport()->setAutoFillBackground(!on);
    compositeDirty = true;
    viewport()->update();
}

// Returns nullopt with no document or no layer list; during a resize drag it gives the size as
// that drag currently makes it.
std::optional<QSize> COvrelaCtrl::Extent() const {
    const COvrelaDoc* doc = Document();
    if (!doc || !doc->Current())
        return std::nullopt;
    const CResizeDrag resizing = tool->Resizing();
    return doc->Current()->GetCanvasSize(resizing.index, resizing.dragStartCentre);
}

QScrollBar* COvrelaCtrl::Bar(ScrollAxis axis) const {
    return axis == ScrollAxis::Horizontal ? horizontalScrollBar() : verticalScrollBar();
}

void COvrelaCtrl::SetCursorIndex(int index) {
    viewport()->setCursor(cursors.At(index));
}

void COvrelaCtrl::TakeFocus() {
    setFocus(Qt::MouseFocusReason);
}

void COvrelaCtrl::ReportPointer(QPoint docPoint) {
    Q_EMIT pointerPositionChanged(docPoint.x(), docPoint.y());
    // ReadoutAt visits every visible layer, so it runs only while something is connected to
    // pointerReadout.
    if (isSignalConnected(QMetaMethod::fromSignal(&COvrelaCtrl::pointerReadout)))
        Q_EMIT pointerReadout(ReadoutAt(docPoint));
}

void COvrelaCtrl::ReportNoPointer() {
    // Both coordinates are noPointer, which the status bar shows as nothing.
    Q_EMIT pointerPositionChanged(noPointer, noPointer);
}

void COvrelaCtrl::Invalidate() {
    // update() only schedules a paint, and several calls merge into one; RepaintOverlay and
    // RepaintComposite paint at once with repaint().
    viewport()->update();
}

void COvrelaCtrl::RepaintOverlay() {
    viewport()->repaint();
}

void COvrelaCtrl::RepaintComposite() {
    // The dirty flag makes the next paint rebuild the composite instead of reusing the back
    // buffer.
    compositeDirty = true;
    viewport()->repaint();
}

void COvrelaCtrl::RefreshModified() {
    if (COvrelaDoc* doc = Document())
        doc->RefreshModified();
}

CHitResult COvrelaCtrl::HitTest(QPoint client, bool preferSelected) {
    const COvrelaDoc* doc = Document();
    // Without a layer list the result holds no hit, only the document point under the client
    // point.
    if (!doc || !doc->Current())
        return {{}, geometry.DocPointAt(client)};
    return ::HitTest(*doc->Current(), geometry, client, preferSelected, settings.hitInteriorOnSel,
                     tool->Resizing());
}

bool COvrelaCtrl::UpdateScrollRanges() {
    const bool pulledBack = geometry.UpdateScrollRanges(Extent());
    SyncScrollBars();
    return pulledBack;
}

// The bars are told only what changed, and their signals are not taken for
// the user's scrolling meanwhile.
void COvrelaCtrl::SyncScrollBars() {
    const CInternalUpdateAnchor programChange(updatingBars);
    for (const ScrollAxis axis : {ScrollAxis::Horizontal, ScrollAxis::Vertical}) {
        // TakeBarChange gives a value only for an axis whose values changed, so an unchanged bar
        // is not touched.
        if (const auto data = geometry.TakeBarChange(axis)) {
            QScrollBar* bar = Bar(axis);
            bar->setRange(0, data->MaxPosition());
            // The page step is kept at least 1, e.g. when the viewport has zero height.
            bar->setPageStep(qMax(1, data->page));
            bar->setValue(data->position);
        }
    }
}

void COvrelaCtrl::RefreshLayout() {
    UpdateScrollRanges();
    compositeDirty = true;
    Invalidate();
}

void COvrelaCtrl::ResetForDocument(int zoomIndex) {
    geometry.Reset(zoomIndex);
    SyncScrollBars();
    if (viewBar)
        SendAppMessage(viewBar, ZoomChangedMessage{geometry.ZoomIndex()});
    // Pending zoom levels and all cached pictures are dropped before the new document is drawn.
    levels.CancelAll();
    resizeCache.Clear();
    lowResCache.Clear();
    compositeDirty = true;
    // A project shown afresh with layers is no project getting its first ones.
    const COvrelaDoc* doc = Document();
    // A count of 1 is the canvas alone, so a project that opens with only its canvas counts as
    // empty, while one already holding layers does not.
    documentWasEmpty = !doc || !doc->Current() || doc->Current()->Count() <= 1;
}

void COvrelaCtrl::ZoomAt(int zoomIndex, QPoint client) {
    geometry.ZoomAt(zoomIndex, client, Extent());
    // The view bar is sent the index the caller asked for; ResetForDocument sends the one the
    // geometry holds.
    if (viewBar)
        SendAppMessage(viewBar, ZoomChangedMessage{zoomIndex});
    SyncScrollBars();
    compositeDirty = true;
    Invalidate();
}

void COvrelaCtrl::ScrollTo(ScrollAxis axis, int position) {
    // An unchanged position returns early, so it costs no repaint.
    if (position == geometry.Scroll(axis))
        return;
    geometry.SetScroll(axis, position);
    // The whole composite is drawn again, so the window is repainted whole
    // rather than moved.
    RepaintComposite();
}

void COvrelaCtrl::ScrollCommandOn(ScrollAxis axis, ScrollCommand command, int thumb) {
    // thumb defaults to 0 and is passed to ScrollTarget unchanged.
    ScrollTo(axis, geometry.ScrollTarget(axis, command, thumb));
    // While the thumb is dragged the bar shows its own position.
    if (command != ScrollCommand::ThumbTrack)
        SyncScrollBars();
}

void COvrelaCtrl::OnScrollAction(ScrollAxis axis, int action) {
    QScrollBar* bar = Bar(axis);
    // Any action not mapped below, such as SliderNoAction, returns without scrolling.
    ScrollCommand command = ScrollCommand::EndScroll;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        command = ScrollCommand::LineUp;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        command = ScrollCommand::LineDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        command = ScrollCommand::PageUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        command = ScrollCommand::PageDown;
        break;
    case QAbstractSlider::SliderToMinimum:
        command = ScrollCommand::Top;
        break;
    case QAbstractSlider::SliderToMaximum:
        command = ScrollCommand::Bottom;
        break;
    case QAbstractSlider::SliderMove:
        command = ScrollCommand::ThumbTrack;
        break;
    default:
        return;
    }
    // sliderPosition is already the position after the action, which the thumb commands need.
    ScrollCommandOn(axis, command, bar->sliderPosition());
    // The bar goes where the canvas went, not where its own step would take it.
    const CInternalUpdateAnchor programChange(updatingBars);
    // If the geometry limited the move (e.g. LineDown at the end of the range), the bar is put
    // back on the position the canvas really has.
    bar->setSliderPosition(geometry.Scroll(axis));
}

void COvrelaCtrl::scrollContentsBy(int, int) {
    // Changes the program makes itself are skipped; otherwise ScrollTo would run again for a
    // position already set.
    if (updatingBars)
        return;
    // dx and dy are ignored; the positions are read straight from the bars, and ScrollTo skips an
    // axis that did not move.
    ScrollTo(ScrollAxis::Horizontal, horizontalScrollBar()->value());
    ScrollTo(ScrollAxis::Vertical, verticalScrollBar()->value());
}

void COvrelaCtrl::resizeEvent(QResizeEvent*) {
    // The geometry takes the new size first, because the scroll ranges computed next depend on it.
    geometry.Resize(viewport()->size());
    compositeDirty = true;
    UpdateScrollRanges();
    Invalidate();
    // A pending fit waits until the window is visible and so has its real size.
    if (pendingFit && isVisible())
        TakePendingFit();
}

void COvrelaCtrl::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        // An empty result means the wheel step changes no zoom, and nothing happens.
        if (const auto zoom = geometry.WheelZoomIndex(delta))
            ZoomAt(*zoom, event->position().toPoint());
    } else {
        const int target = geometry.WheelScrollTarget(delta);
        if (target != geometry.Scroll(ScrollAxis::Vertical))
            ScrollCommandOn(ScrollAxis::Vertical, ScrollCommand::ThumbPosition, target);
    }
    event->accept();
    // The content moved under a still pointer, so the pointer's handling runs again for the cursor
    // and any drag.
    ResyncMouseMove(MouseKeyFlags(event->buttons(), event->modifiers()));
}

void COvrelaCtrl::keyPressEvent(QKeyEvent* event) {
    // Nudge keys come first, so Alt with an arrow moves layers instead of scrolling.
    if (NudgeKey(*event))
        return event->accept();
    const auto scroll = [&](ScrollAxis axis, ScrollCommand command) {
        ScrollCommandOn(axis, command);
        event->accept();
    };
    switch (event->key()) {
    case Qt::Key_Up:
        return scroll(ScrollAxis::Vertical, ScrollCommand::LineUp);
    case Qt::Key_Down:
        return scroll(ScrollAxis::Vertical, ScrollCommand::LineDown);
    case Qt::Key_Left:
        return scroll(ScrollAxis::Horizontal, ScrollCommand::LineUp);
    case Qt::Key_Right:
        return scroll(ScrollAxis::Horizontal, ScrollCommand::LineDown);
    case Qt::Key_PageUp:
        return scroll(ScrollAxis::Vertical, ScrollCommand::PageUp);
    case Qt::Key_PageDown:
        return scroll(ScrollAxis::Vertical, ScrollCommand::PageDown);
    case peekKey:
        // A modified or auto-repeated B is not a peek; when Peek refuses (nothing to compare), the
        // key falls through to the tool.
        if (event->modifiers() == Qt::NoModifier && !event->isAutoRepeat() && Peek(true)) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        // Escape ends only a drag; otherwise the tool may still take it.
        if (tool->Dragging()) {
            CancelMode();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    // The tool gets the buttons held at this moment, together with the key's modifiers.
    if (tool->Key(event->key(), MouseKeyFlags(QGuiApplication::mouseButtons(), event->modifiers())))
        return event->accept();
    // QWidget's handler is called rather than the scroll area's, whose own key scrolling the cases
    // above replace.
    QWidget::keyPressEvent(event);
}

void COvrelaCtrl::OnPointerOverApp(bool over) {
    if (over == pointerOverApp)
        return;
    pointerOverApp = over;
    // The frames show only while the pointer is over the program; the
    // composite itself stays as it is.
    if (!tool->Dragging())
        RepaintOverlay();
}

// The remembered state follows every change, also between drags, so the
// first change during a drag is never taken for no change.
void COvrelaCtrl::OnCtrlKeyChanged(bool down) {
    if (down == ctrlDown)
        return;
    ctrlDown = down;
    // Outside a drag, only the remembered state changes.
    if (tool->Dragging())
        ResyncMouseMove(CurrentButtons() | (down ? FlagCtrl : 0));
}

int COvrelaCtrl::CurrentButtons() const {
    // Only the three button bits of the last flags are kept; the modifiers are dropped.
    return lastFlags & (FlagLeft | FlagRight | FlagMiddle);
}

void COvrelaCtrl::ResyncMouseMove() {
    // Ctrl is taken from ctrlDown; Shift and Alt are not included.
    ResyncMouseMove(CurrentButtons() | (ctrlDown ? FlagCtrl : 0));
}

bool COvrelaCtrl::HandleAppMessage(QEvent* event) {
    // Each PayloadOf check is null for another kind of event, so exactly one branch handles a
    // message.
    if (PayloadOf<LayoutChangedMessage>(event)) {
        RefreshLayout();
        AnswerAppMessage(event, 1);
        return true;
    }
    if (const auto* zoom = PayloadOf<SetZoomMessage>(event)) {
        if (zoom->fit == ZoomFit::Window)
            FitToWindow();
        else if (zoom->fit == ZoomFit::Selection)
            FitToSelection();
        else if (zoom->zoomIndex != geometry.ZoomIndex() || geometry.FreeFactor())
            ZoomAt(zoom->zoomIndex, QPoint(0, 0));
        AnswerAppMessage(event, 1);
        return true;
    }
    if (const auto* pointer = PayloadOf<PointerOverAppMessage>(event)) {
        // This message is handled without an answer, unlike the others.
        OnPointerOverApp(pointer->over);
        return true;
    }
    if (const auto* ctrl = PayloadOf<CtrlKeyChangedMessage>(event)) {
        OnCtrlKeyChanged(ctrl->down);
        AnswerAppMessage(event, 1);
        return true;
    }
    return false;
}

bool COvrelaCtrl::event(QEvent* event) {
    // App messages are taken before anything else and never reach the scroll area.
    if (HandleAppMessage(event))
        return true;
    // Losing the window or the focus in the middle of a drag ends it.
    if ((event->type() == QEvent::WindowDeactivate || event->type() == QEvent::FocusOut) &&
        tool->Dragging())
        CancelMode();
    return QAbstractScrollArea::event(event);
}

bool COvrelaCtrl::viewportEvent(QEvent* event) {
    // Leaving the viewport clears the status bar's position; the event still goes on to the scroll
    // area.
    if (event->type() == QEvent::Leave)
        ReportNoPointer();
    return QAbstractScrollArea::viewportEvent(event);
}
