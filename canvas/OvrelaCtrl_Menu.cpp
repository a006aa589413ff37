// The right button on the canvas: it picks the layer under the pointer and
// opens the canvas's menu. The document's commands there run through the
// frame's command table; placing and releasing the pivot are the canvas's own.
#include "canvas/OvrelaCtrl.h"

#include "canvas/OvrelaView.h"
#include "document/OvrelaDoc.h"
#include "edits/SelectionEdits.h"
#include "exchange/Import.h"
#include "exchange/LayerCommands.h"
#include "gui/CommandIds.h"
#include "gui/CommandMenu.h"
#include "gui/CommandTable.h"

#include <QMenu>

#include <cmath>

namespace {

struct MenuItem {
    int command; // 0: a separator
    const char* text;
};

constexpr MenuItem canvasMenu[] = {
    {ID_EDIT_CUT, "切り取り(&T)"},
    {ID_EDIT_COPY, "コピー(&C)"},
    {ID_EDIT_PASTE_HERE, "貼り付け(&P)"},
    {ID_EDIT_CLEAR, "削除(D)"},
    {0, nullptr},
    {ID_BRING_TO_FRONT, "最前面へ(&R)"},
    {ID_SEND_TO_BACK, "最背面へ(K)"},
    {0, nullptr},
    {ID_EDIT_SELECT_ALL, "すべて選択(&A)"},
    {0, nullptr},
    {ID_SET_PIVOT_HERE, "ここにピボットを設定(&O)"},
    {ID_RELEASE_PIVOT, "ピボット解除(&F)"},
};

} // namespace

void COvrelaCtrl::RightPress(QPoint at) {
    COvrelaDoc* doc = Document();
    if (doc && doc->Current() && !tool->Dragging()) {
        const CHitRecord hit = HitTest(at, true).hit;
        // A press on a selected layer keeps the selection, so the menu acts on all of it.
        if (hit.kind == HitBody && !doc->Current()->IsSelected(hit.index)) {
            SelectLayer(*doc, &view, hit.index, false);
            Invalidate();
        }
    }
    TakeFocus();
}

void COvrelaCtrl::RightRelease(QPoint at) {
    if (tool->Dragging())
        return;
    contextPoint = at;
    ShowContextMenu();
}

CommandState COvrelaCtrl::MenuCommandState(int command) const {
    const COvrelaDoc* doc = Document();
    const bool idle = doc && !doc->InteractionOpen();
    switch (command) {
    case ID_SET_PIVOT_HERE:
        return {idle, false};
    case ID_RELEASE_PIVOT:
        return {idle && doc->Current() && doc->Current()->pivotMode, false};
    default:
        break;
    }
    // Without the frame's commands nobody answers, and the item is disabled.
    return commands ? commands->State(command) : CommandState{false, false};
}

void COvrelaCtrl::RunMenuCommand(int command) {
    if (!MenuCommandState(command).enabled)
        return;
    switch (command) {
    case ID_SET_PIVOT_HERE:
        SetPivotHere();
        break;
    case ID_RELEASE_PIVOT:
        ReleasePivot();
        break;
    case ID_EDIT_PASTE_HERE:
        commands->Run(command, {DocPixelAt(lastPointer)});
        break;
    default:
        commands->Run(command);
        break;
    }
}

void COvrelaCtrl::ShowContextMenu() {
    delete contextMenu;
    contextMenu = new QMenu(this);
    contextMenu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : canvasMenu) {
        if (item.command == 0) {
            contextMenu->addSeparator();
            continue;
        }
        QAction* action = contextMenu->addAction(QString::fromUtf8(item.text));
        action->setData(item.command);
        const CommandState state = MenuCommandState(item.command);
        action->setEnabled(state.enabled);
        action->setCheckable(state.checked);
        action->setChecked(state.checked);
        const int command = item.command;
        // Queued, so the menu has closed before the command changes the document.
        connect(
            action, &QAction::triggered, this, [this, command] { RunMenuCommand(command); },
            Qt::QueuedConnection);
    }
    ShowCommandPrompts(contextMenu, this);
    contextMenu->popup(viewport()->mapToGlobal(contextPoint));
}

void COvrelaCtrl::SetPivotHere() {
    if (COvrelaDoc* doc = Document())
        SetPivotAt(*doc, &view, DocPixelAt(contextPoint));
    RepaintOverlay();
}

void COvrelaCtrl::ReleasePivot() {
    if (COvrelaDoc* doc = Document())
        ::ReleasePivot(*doc, &view);
    RepaintOverlay();
}

QPoint COvrelaCtrl::DocPixelAt(QPoint client) const {
    const KPointF at = ClientToDoc(client);
    return QPoint(int(std::trunc(at.x)), int(std::trunc(at.y)));
}
