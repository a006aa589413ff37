#pragma once

#include "document/OvrelaDoc.h"
#include "model/DocView.h"

#include <QTreeWidget>

#include <functional>
#include <optional>

class CCommandTable;
class QDrag;
class QMenu;

// The pane that lists the layers of the document's current state, the front
// layer at the top and the canvas at the bottom, each row with an icon of the
// layer's kind and its name, and an eye before it. Selecting rows selects
// layers (in place, no undo step). A click on an eye hides or shows its layer
// and Alt+click shows that layer alone or ends the solo, each one undo step. Layers are dragged out
// of it, within it and into it from another instance; pictures and project files are dropped on it
// too. A right click opens the pane's context menu.
class CLayerListView : public QTreeWidget, public CDocView {
    Q_OBJECT
public:
    CLayerListView(COvrelaDoc& doc, const CCommandTable& commands, QWidget* parent = nullptr);
    ~CLayerListView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CDocView* sender, int hint) override;
    void OnAppMessage(AppMessage message) override;

    // The first row shown, and scrolling so that row comes first as far as the
    // rows below it fill the pane.
    int TopRow() const;
    void ScrollToTopRow(int row);

    // The line between rows where a drop would insert: before or after a row.
    struct InsertMark {
        int row = 0;
        bool after = false;
        bool operator==(const InsertMark&) const = default;
    };
    // The mark nearest to a point of the viewport; none only without rows.
    std::optional<InsertMark> MarkAt(QPoint point) const;
    // The mark shown while something is dragged over the pane.
    const std::optional<InsertMark>& ShownMark() const { return mark; }
    // The layer index a block dropped at the mark goes to.
    int TargetIndex(const InsertMark& at) const;

    // The column of the eyes, shown first; the names are in column 0.
    static constexpr int eyeColumn = 1;
    // The eye's place in the row of a layer, in viewport pixels.
    QRect EyeRect(int layer) const;

    // Opens the pane's context menu at a global position without waiting for it.
    QMenu* ShowContextMenu(QPoint globalPos);

    // Drags the selected layers out of the pane. After a move to another
    // program or instance, the layers are deleted here.
    void DragSelectedLayers();

    // The drag loop and the copy-or-move question of a right-button drop: the
    // system's unless replaced (tests replace them, so that nothing blocks).
    std::function<Qt::DropAction(QDrag&)> runDrag;
    std::function<int(bool moveAllowed)> askDropEffect;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void RebuildRows(const CKLayerList& list);
    void RefreshNames(const CKLayerList& list);
    void ShowSelection(const CKLayerList& list);
    void TakeSelection();
    void FitColumn();
    void SaveFocus();
    void RestoreFocus();
    int LayerOfRow(int row) const { return topLevelItemCount() - 1 - row; }
    void ShowEye(QTreeWidgetItem& row, const CKLayer& layer, int index) const;
    // A press on an eye: hides, shows or solos its layer. True when it was one.
    bool PressEye(const QMouseEvent& event);

    // Drag and drop (LayerListView_Drag.cpp).
    void FollowDrag(QDragMoveEvent& event, int effect);
    void SetMark(std::optional<InsertMark> shown);
    void PaintMark();
    int Drop(const QDropEvent& event);
    bool MarksDrops() const;

    COvrelaDoc& doc;
    const CCommandTable& commands;
    CDocViewLink link;
    // Raised while the pane itself changes the rows, so that the selection
    // changes this causes are not taken as the user's.
    int internalUpdate = 0;
    bool initialised = false;
    int namesWidth = 0;
    std::optional<InsertMark> mark;
    // The right button went down here and has not moved into a drag yet.
    std::optional<QPoint> rightPress;
    bool draggedSincePress = false;
};
