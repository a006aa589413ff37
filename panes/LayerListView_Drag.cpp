// The layer list as drag source and drop target: layers dragged out of it,
// moved or copied within it, and layers, pictures and project files dropped on it.
#include "panes/LayerListView.h"

#include "exchange/Import.h"
#include "exchange/LayerCommands.h"
#include "exchange/LayerMimeData.h"
#include "gui/DropEffectMenu.h"
#include "model/UserPrompt.h"
#include "panes/LayerIcons.h"

#include <QDrag>
#include <QDropEvent>
#include <QPainter>
#include <QPointer>

void CLayerListView::startDrag(Qt::DropActions /*supportedActions*/) {
    DragSelectedLayers();
}

void CLayerListView::DragSelectedLayers() {
    const LayerListPtr list = doc.Current();
    if (!list || list->selection.empty())
        return;
    draggedSincePress = true;
    // Qt deletes the drag once the system is done with it.
    auto* drag = new QDrag(this);
    auto* data = new CLayerMimeData(doc.cacheMan, list->Clone(), CLayerMimeData::LayersOnly);
    // A move within this document is made by the drop itself. Another instance
    // confirms a move once it holds the layers, which may be long after the
    // drag loop has ended (it may still ask the user); only then do they go.
    data->onTakenAsMove = [this, pane = QPointer<CLayerListView>(this), state = list,
                           selection = list->selection] {
        QMetaObject::invokeMethod(
            this,
            [pane, state, selection] {
                if (pane)
                    DeleteLayersMovedAway(pane->doc, nullptr, state, selection);
            },
            Qt::QueuedConnection);
    };
    drag->setMimeData(data);
    const CKLayer& front = *list->layers.at(list->selection.front());
    drag->setPixmap(LayerIcon(IconKindOf(front)).pixmap(iconSize(), devicePixelRatioF()));
    doc.OpenGesture();
    runDrag(*drag);
    doc.CloseGesture();
}

bool CLayerListView::MarksDrops() const {
    return doc.drop.kind == CDropState::Layers || doc.drop.kind == CDropState::Pictures;
}

std::optional<CLayerListView::InsertMark> CLayerListView::MarkAt(QPoint point) const {
    const int rows = topLevelItemCount();
    if (rows == 0)
        return std::nullopt;
    // The column spans the viewport, so its left edge finds the row at any x.
    if (QTreeWidgetItem* item = itemAt(QPoint(0, point.y()))) {
        const QRect row = visualItemRect(item);
        return InsertMark{indexOfTopLevelItem(item), point.y() - row.top() >= row.height() / 2};
    }
    if (point.y() > visualItemRect(topLevelItem(rows - 1)).bottom())
        return InsertMark{rows - 1, true};
    return InsertMark{TopRow(), false};
}

int CLayerListView::TargetIndex(const InsertMark& at) const {
    const int rows = topLevelItemCount();
    return at.after ? rows - at.row - 1 : rows - at.row;
}

void CLayerListView::SetMark(std::optional<InsertMark> shown) {
    if (shown == mark)
        return;
    mark = shown;
    viewport()->update();
}

void CLayerListView::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    PaintMark();
}

void CLayerListView::PaintMark() {
    if (!mark || mark->row >= topLevelItemCount())
        return;
    const QRect row = visualItemRect(topLevelItem(mark->row));
    const int y = mark->after ? row.bottom() + 1 : row.top();
    const int right = viewport()->width() - 2;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Text), 2));
    painter.drawLine(1, y, right, y);
    painter.drawLine(1, y - 3, 1, y + 3);
    painter.drawLine(right, y - 3, right, y + 3);
}

void CLayerListView::FollowDrag(QDragMoveEvent& event, int effect) {
    const QPoint point = event.position().toPoint();
    SetMark(effect != DropNone && MarksDrops() ? MarkAt(point) : std::nullopt);
    const QRect inner = viewport()->rect().adjusted(0, autoScrollMargin(), 0, -autoScrollMargin());
    if (effect != DropNone && hasAutoScroll() && !inner.contains(point))
        startAutoScroll();
    AnswerDrag(event, effect);
}

void CLayerListView::dragEnterEvent(QDragEnterEvent* event) {
    const int effect = ClassifyDrop(doc, *event->mimeData(), true, CtrlHeld(*event),
                                    event->buttons() & Qt::RightButton);
    FollowDrag(*event, effect);
}

void CLayerListView::dragMoveEvent(QDragMoveEvent* event) {
    FollowDrag(*event, OfferedDropEffect(doc, CtrlHeld(*event)));
}

void CLayerListView::dragLeaveEvent(QDragLeaveEvent* event) {
    stopAutoScroll();
    SetMark(std::nullopt);
    doc.drop.kind = CDropState::None;
    doc.drop.projectPath.clear();
    event->accept();
}

void CLayerListView::dropEvent(QDropEvent* event) {
    stopAutoScroll();
    const int done = Drop(*event);
    SetMark(std::nullopt);
    AnswerDrag(*event, done);
}

int CLayerListView::Drop(const QDropEvent& event) {
    // Layers and pictures go where the mark is; a project file opens instead.
    int target = -1;
    if (const auto at = MarksDrops() ? MarkAt(event.position().toPoint()) : std::nullopt)
        target = TargetIndex(*at);
    CDropWait wait(doc.Prompt());
    if (!doc.drop.rightButtonDrag)
        wait.Begin();
    return PerformDrop(doc, nullptr, *event.mimeData(), OfferedDropEffect(doc, CtrlHeld(event)),
                       target, target, FrameDropActions(*this, wait, askDropEffect));
}
