// The right button on the canvas: it picks the layer under the pointer and
// opens the canvas's menu. Its commands run through the frame's command table,
// to which the canvas adds placing and releasing the pivot.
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

constexpr int canvasMenu[] = {
    ID_EDIT_CUT,
    ID_EDIT_COPY,
    ID_EDIT_PASTE_HERE,
    ID_EDIT_CLEAR,
    0,
    ID_BRING_TO_FRONT,
    ID_SEND_TO_BACK,
    0,
    ID_EDIT_SELECT_ALL,
    0,
    ID_SET_PIVOT_HERE,
    ID_RELEASE_PIVOT,
};

} // namespace

void COvrelaCtrl::SetCommandTable(CCommandTable* table) {
    commands = table;
    if (!table)
        return;
    AddPivotCommands(*table);
    AddViewCommands(*table);
    AddRulerCommands(*table);
    AddSnapCommand(*table);
    AddCompareCommands(*table);
    AddAlignCommands(*table);
}

void COvrelaCtrl::AddPivotCommands(CCommandTable& table) {
    const auto hasDocument = [this] { return CommandState{Document() != nullptr, false}; };
    table.Add(
        ID_SET_PIVOT_HERE,
        [this](const CommandContext& context) {
            if (COvrelaDoc* doc = Document())
                ::SetPivotAt(*doc, &view, context.docPoint.value_or(DocPixelAt(contextPoint)));
            RepaintOverlay();
        },
        hasDocument);
    table.Add(
        ID_RELEASE_PIVOT,
        [this] {
            if (COvrelaDoc* doc = Document())
                ::ReleasePivot(*doc, &view);
            RepaintOverlay();
        },
        [this] {
            const COvrelaDoc* doc = Document();
            return CommandState{doc && doc->Current() && doc->Current()->pivotMode, false};
        });
}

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

void COvrelaCtrl::ShowContextMenu() {
    delete contextMenu;
    // Without the frame's commands nobody answers, and every item is disabled.
    static const CCommandTable none;
    contextMenu = CreateCommandMenu(canvasMenu, commands ? *commands : none, this,
                                    {DocPixelAt(contextPoint)});
    contextMenu->popup(viewport()->mapToGlobal(contextPoint));
}

QPoint COvrelaCtrl::DocPixelAt(QPoint client) const {
    const KPointF at = ClientToDoc(client);
    return QPoint(int(std::trunc(at.x)), int(std::trunc(at.y)));
}
