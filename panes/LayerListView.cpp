/*
 * Row r shows layer topLevelItemCount()-1-r, so layer 0, the canvas, is the last row. OnUpdate
 * rebuilds rows on a structure hint and refreshes names and eyes on a properties hint. It then
 * mirrors the document's selection into the view under the internalUpdate guard. A selection
 * change made by the user flows back through selectionChanged, TakeSelection and SetSelection.
 * Mouse presses on eyes are handled before the tree sees them, and right-button presses are
 * tracked to tell a drag from a context menu. The app messages save and restore focus and scroll
 * position in the current layer list.
 */
#include "panes/LayerListView.h"

#include "edits/SelectionEdits.h"
#include "exchange/VisibilityCommands.h"
#include "gui/CommandIds.h"
#include "gui/CommandMenu.h"
#include "gui/DropEffectMenu.h"
#include "gui/InternalUpdateAnchor.h"
#include "gui/Shortcuts.h"
#include "panes/LayerIcons.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>

CLayerListView::CLayerListView(COvrelaDoc& doc, const CCommandTable& commands, QWidget* parent)
    : QTreeWidget(parent), doc(doc), commands(commands), link(doc, *this) {
    setObjectName(QStringLiteral("layerListPane"));
    setColumnCount(2);
    setHeaderHidden(true);
    // Column 0 is widened by FitColumn instead of letting the last section stretch.
    header()->setStretchLastSection(false);
    // The eyes come first, in a column just wide enough for them.
    header()->moveSection(eyeColumn, 0);
    header()->setSectionResizeMode(eyeColumn, QHeaderView::Fixed);
    // 24 pixels hold the 16-pixel eye icon with some margin.
    setColumnWidth(eyeColumn, 24);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setIconSize(QSize(16, 16));
    // Scrolling per item makes the scroll bar's value a row number, which TopRow and
    // ScrollToTopRow rely on.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    setDragEnabled(true);
    // The tree's own indicator is off; the pane paints its own insert mark.
    setDropIndicatorShown(false);
    // By default the drag offers copy and move, with move as the default.
    runDrag = [](QDrag& drag) {
        return drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    };
    askDropEffect = [this](bool moveAllowed) {
        return int(AskDropEffect(window(), true, moveAllowed));
    };
    // Keys that are the program's shortcuts go to the main window as commands.
    new CShortcutFilter(fullShortcuts, this);
}

CLayerListView::~CLayerListView() = default;

// Drops are accepted only from the first initial update on; before it, OnUpdate does nothing.
void CLayerListView::OnInitialUpdate() {
    if (!initialised) {
        initialised = true;
        setAcceptDrops(true);
    }
    // HINT_ALL forces a full rebuild for the new state.
    OnUpdate(nullptr, HINT_ALL);
    // Another project starts at its front layer.
    ScrollToTopRow(0);
}

void CLayerListView::OnUpdate(CDocView* /*sender*/, int hint) {
    const LayerListPtr list = doc.Current();
    if (!initialised || !list)
        return;
    // While this guard is alive, selection changes caused by rebuilding are not sent back to the
    // document.
    const CInternalUpdateAnchor guard(internalUpdate);
    // HINT_ALL is tested by equality, not as a bit, and always rebuilds.
    if (hint == HINT_ALL || (hint & HINT_STRUCTURE))
        RebuildRows(*list);
    if (hint & HINT_PROPERTIES)
        RefreshNames(*list);
    // The selection is mirrored only when the state has layers.
    if (list->Count() > 0)
        ShowSelection(*list);
}

void CLayerListView::OnAppMessage(AppMessage message) {
    if (message == WM_APP_SAVEFOCUS)
        SaveFocus();
    else if (message == WM_APP_RESTOREFOCUS)
        RestoreFocus();
}

void CLayerListView::RebuildRows(const CKLayerList& list) {
    // The scroll position is kept across the clear and restored once the rows are back.
    const int top = TopRow();
    clear();
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    QList<QTreeWidgetItem*> rows;
    // The layers are walked from the last down, so the front layer becomes row 0: with 3 layers
    // the rows show layers 2, 1 and 0.
    for (int i = list.Count() - 1; i >= 0; --i) {
        const CKLayer& layer = *list.layers[i];
        auto* row = new QTreeWidgetItem(QStringList{layer.GetDisplayName()});
        row->setIcon(0, LayerIcon(IconKindOf(layer)));
        ShowEye(*row, layer, i);
        rows << row;
        widest = std::max(widest, metrics.horizontalAdvance(layer.GetDisplayName()));
    }
    addTopLevelItems(rows);
    // Room for the icon and four average characters besides the widest name.
    namesWidth = widest + 4 * metrics.averageCharWidth() + iconSize().width();
    FitColumn();
    ScrollToTopRow(top);
}

void CLayerListView::ShowEye(QTreeWidgetItem& row, const CKLayer& layer, int index) const {
    // The canvas row gets neither an eye icon nor a tooltip.
    if (index == 0)
        return; // the canvas is always shown
    row.setIcon(eyeColumn, EyeIcon(!layer.hidden));
    row.setToolTip(eyeColumn, layer.hidden
                                  ? tr("クリックで表示")
                                  : tr("クリックで非表示 (Alt+クリックでこのレイヤーだけ表示)"));
}

QRect CLayerListView::EyeRect(int layer) const {
    // LayerOfRow computes n-1-x, which is its own inverse, so it turns a layer index into its row
    // as well.
    const int row = LayerOfRow(layer);
    if (row < 0 || row >= topLevelItemCount())
        return {};
    return visualRect(indexFromItem(topLevelItem(row), eyeColumn));
}

bool CLayerListView::PressEye(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton)
        return false;
    const QModelIndex at = indexAt(event.position().toPoint());
    if (!at.isValid() || at.column() != eyeColumn)
        return false;
    const int layer = LayerOfRow(at.row());
    // Presses on the canvas row, or while an interaction is open, do nothing, yet still count as
    // eye presses, so the selection stays unchanged.
    if (layer >= 1 && !doc.InteractionOpen()) {
        if (event.modifiers() & Qt::AltModifier)
            SoloLayer(doc, nullptr, layer);
        else
            ToggleLayerHidden(doc, nullptr, layer);
    }
    return true;
}

void CLayerListView::RefreshNames(const CKLayerList& list) {
    // Only the layers that have rows are refreshed; layer i lives in row n-1-i.
    const int n = std::min(list.Count(), topLevelItemCount());
    for (int i = 0; i < n; ++i) {
        const QString name = list.layers[i]->GetDisplayName();
        QTreeWidgetItem* row = topLevelItem(n - 1 - i);
        // Text is set only when it differs, so unchanged rows are left alone.
        if (row->text(0) != name)
            row->setText(0, name);
        ShowEye(*row, *list.layers[i], i);
    }
}

void CLayerListView::ShowSelection(const CKLayerList& list) {
    const int n = topLevelItemCount();
    QItemSelection shown;
    // Selection indices with no row are skipped.
    for (uint32_t layer : list.selection) {
        if (layer >= uint32_t(n))
            continue;
        // The whole row, eye included: a row counts as selected only so.
        QTreeWidgetItem* row = topLevelItem(n - 1 - int(layer));
        shown.select(indexFromItem(row, 0), indexFromItem(row, columnCount() - 1));
    }
    // ClearAndSelect replaces whatever the view had selected.
    selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
}

void CLayerListView::selectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected) {
    QTreeWidget::selectionChanged(selected, deselected);
    // Only changes made by the user after the initial update reach the document.
    if (initialised && internalUpdate == 0)
        TakeSelection();
}

void CLayerListView::TakeSelection() {
    const LayerListPtr list = doc.Current();
    if (!list)
        return;
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Sorting rows ascending puts the front-most layer first: with 4 rows, rows {2, 0} become
    // layers {1, 3} and are sent as 3 then 1.
    std::sort(rows.begin(), rows.end());
    // From the top row down: the front-most layer first.
    std::vector<uint32_t> selection;
    for (int row : rows) {
        const int layer = LayerOfRow(row);
        if (layer >= 0 && layer < list->Count())
            selection.push_back(uint32_t(layer));
    }
    // The pane passes itself as the sender of the selection change.
    SetSelection(doc, this, std::move(selection));
}

int CLayerListView::TopRow() const {
    // The value is a row index because scrolling is per item.
    return verticalScrollBar()->value();
}

void CLayerListView::ScrollToTopRow(int row) {
    if (topLevelItemCount() == 0)
        return;
    // The scroll range counts the rows that do not fit below the last page.
    executeDelayedItemsLayout();
    // The clamp keeps the row within range: with 10 rows and 6 fitting, the maximum is 4, so a
    // request for row 7 scrolls to row 4.
    verticalScrollBar()->setValue(std::clamp(row, 0, verticalScrollBar()->maximum()));
}

void CLayerListView::FitColumn() {
    // For example, a viewport of 200, an eye column of 24 and namesWidth 124 give 176; a narrower
    // viewport keeps 124 and scrolls sideways.
    setColumnWidth(0, std::max(namesWidth, viewport()->width() - columnWidth(eyeColumn)));
}

void CLayerListView::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    // The names column follows the viewport's width.
    FitColumn();
}

void CLayerListView::SaveFocus() {
    const LayerListPtr list = doc.Current();
    if (!list)
        return;
    QWidget* focused = QApplication::focusWidget();
    // Focus is remembered only when it is in this pane, and it is stored with the current state.
    if (focused && (focused == this || isAncestorOf(focused)))
        list->focusWindow = focused;
    // The scroll position is stored as well, so each state keeps its own.
    list->listTopIndex = TopRow();
}

void CLayerListView::RestoreFocus() {
    const LayerListPtr list = doc.Current();
    if (!list)
        return;
    auto* focused = qobject_cast<QWidget*>(list->focusWindow.data());
    if (focused && (focused == this || isAncestorOf(focused)))
        focused->setFocus();
    // A negative stored index means none was saved.
    if (list->listTopIndex >= 0)
        ScrollToTopRow(list->listTopIndex);
}

QMenu* CLayerListView::ShowContextMenu(QPoint globalPos) {
    static constexpr int items[] = {
        ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR, 0, ID_EDIT_SELECT_ALL,
    };
    // The menu pops up without blocking, and it is returned to the caller.
    QMenu* menu = CreateCommandMenu(items, commands, this);
    menu->popup(globalPos);
    return menu;
}

void CLayerListView::mousePressEvent(QMouseEvent* event) {
    // Each press starts fresh: no drag yet, and a right-button origin only for a right press.
    draggedSincePress = false;
    rightPress.reset();
    if (event->button() == Qt::RightButton)
        rightPress = event->position().toPoint();
    // The eye changes what is shown, never the selection.
    if (PressEye(*event)) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

// A second quick click on an eye is another click on it.
void CLayerListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Passing the press to PressEye makes a fast second click on an eye toggle it again instead of
    // acting as a double-click on the row.
    if (PressEye(*event)) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CLayerListView::mouseMoveEvent(QMouseEvent* event) {
    // A drag with the right button starts on a row, as one with the left does.
    if (rightPress && (event->buttons() & Qt::RightButton)) {
        // The drag starts once the Manhattan distance passes the system threshold and the press
        // was on a row. rightPress is reset so only one drag starts, and the base class never sees
        // these moves.
        const QPoint moved = event->position().toPoint() - *rightPress;
        if (moved.manhattanLength() > QApplication::startDragDistance() && itemAt(*rightPress)) {
            rightPress.reset();
            DragSelectedLayers();
        }
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CLayerListView::mouseReleaseEvent(QMouseEvent* event) {
    // The base class handles the release first. The menu opens only when no drag started since the
    // press, because DragSelectedLayers sets draggedSincePress.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton && !draggedSincePress)
        ShowContextMenu(event->globalPosition().toPoint());
    rightPress.reset();
}

void CLayerListView::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's menu opens when the right button is released, so that a
    // drag can start first; the keyboard's opens at the current row.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // Without a current row, the menu opens at the viewport's top-left corner; a context event
        // from the mouse is only accepted, because its menu opens on release.
        const QRect row = visualRect(currentIndex());
        const QPoint at = row.isValid() ? row.center() : QPoint();
        ShowContextMenu(viewport()->mapToGlobal(at));
    }
    event->accept();
}
