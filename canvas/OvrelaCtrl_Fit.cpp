// Fitting the view to the canvas or to the selected layers, and the nudge
// keys that move the selected layers by whole canvas pixels.
#include "canvas/OvrelaCtrl.h"

#include "canvas/OvrelaView.h"
#include "document/OvrelaDoc.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "gui/WindowMessages.h"
#include "model/KLayerI.h"

#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

// The rectangle the selected layers cover on the canvas, turned ones by their
// turned corners; nothing when only the canvas or nothing is selected.
std::optional<QRect> SelectedBounds(const CKLayerList& list) {
    std::optional<QRect> bounds;
    for (const uint32_t index : list.selection) {
        if (index < 1 || index >= list.layers.size())
            continue;
        const QRect box = list.layers[index]->GetBounds();
        bounds = bounds ? bounds->united(box) : box;
    }
    return bounds;
}

int64_t SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void COvrelaCtrl::ReportZoom() {
    if (viewBar)
        SendAppMessage(viewBar,
                       ZoomChangedMessage{geometry.ZoomIndex(), geometry.FreeFactor().value_or(0)});
}

// The bar is told the zoom also when nothing could be fitted, so that it
// does not go on showing the fit entry chosen.
void COvrelaCtrl::FitTo(const QRect& docRect) {
    const bool fitted = geometry.FitRect(docRect, Extent());
    ReportZoom();
    if (!fitted)
        return;
    SyncScrollBars();
    compositeDirty = true;
    Invalidate();
}

void COvrelaCtrl::FitToWindow() {
    FitTo(QRect(QPoint(0, 0), Extent().value_or(QSize())));
}

void COvrelaCtrl::FitToSelection() {
    const COvrelaDoc* doc = Document();
    if (!doc || !doc->Current())
        return;
    FitTo(SelectedBounds(*doc->Current()).value_or(QRect()));
}

bool COvrelaCtrl::CanFitSelection() const {
    const COvrelaDoc* doc = Document();
    return doc && doc->Current() && SelectedBounds(*doc->Current());
}

void COvrelaCtrl::FitWhenShownIfLarger() {
    pendingFit = true;
    if (isVisible())
        TakePendingFit();
}

void COvrelaCtrl::FitFirstPictures() {
    const COvrelaDoc* doc = Document();
    const LayerListPtr list = doc ? doc->Current() : nullptr;
    const bool empty = !list || list->Count() <= 1;
    const bool firstPictures =
        documentWasEmpty && !empty && doc->GetPathName().isEmpty() &&
        std::any_of(list->layers.begin(), list->layers.end(), [](const LayerPtr& layer) {
            return dynamic_cast<const CKLayerI*>(layer.get());
        });
    documentWasEmpty = empty;
    if (firstPictures)
        FitWhenShownIfLarger();
}

// Only a canvas that does not fit at the present zoom is fitted; a small one
// keeps its zoom rather than being blown up.
void COvrelaCtrl::TakePendingFit() {
    if (!pendingFit || viewport()->size().isEmpty())
        return;
    pendingFit = false;
    geometry.Resize(viewport()->size());
    UpdateScrollRanges();
    if (geometry.MaxScroll(ScrollAxis::Horizontal) > 0 ||
        geometry.MaxScroll(ScrollAxis::Vertical) > 0)
        FitToWindow();
}

void COvrelaCtrl::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // The frame's layout settles after the show; the fit waits for it.
    if (pendingFit)
        QTimer::singleShot(0, this, [this] { TakePendingFit(); });
}

void COvrelaCtrl::AddViewCommands(CCommandTable& table) {
    table.Add(
        ID_VIEW_FIT, [this] { FitToWindow(); },
        [this] {
            return CommandState{Extent().has_value(), false};
        });
    table.Add(
        ID_VIEW_FIT_SELECTION, [this] { FitToSelection(); },
        [this] {
            return CommandState{CanFitSelection(), false};
        });
}

// Alt+arrow moves the selected layers a canvas pixel, with Shift ten; a run
// of presses is one undo step. Plain arrows scroll.
bool COvrelaCtrl::NudgeKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers keys =
        event.modifiers() & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier);
    if (!(keys & Qt::AltModifier) || (keys & Qt::ControlModifier))
        return false;
    const int step = keys & Qt::ShiftModifier ? 10 : 1;
    QPoint delta;
    switch (event.key()) {
    case Qt::Key_Left:
        delta = {-step, 0};
        break;
    case Qt::Key_Right:
        delta = {step, 0};
        break;
    case Qt::Key_Up:
        delta = {0, -step};
        break;
    case Qt::Key_Down:
        delta = {0, step};
        break;
    default:
        return false;
    }
    COvrelaDoc* doc = Document();
    if (!doc || tool->Dragging())
        return true;
    if (nudges.Nudge(*doc, &view, delta, SteadyMilliseconds()) == EditOutcome::Changed)
        RefreshLayout();
    return true;
}
