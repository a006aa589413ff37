// Pictures and project files dropped on the canvas: the pictures go in at the
// front and move toward the drop point as far as right and down allow. Layers
// are taken only by the layer list.
#include "canvas/OvrelaCtrl.h"

#include "document/OvrelaDoc.h"
#include "exchange/Import.h"
#include "gui/DropEffectMenu.h"

#include <QDropEvent>

void COvrelaCtrl::dragEnterEvent(QDragEnterEvent* event) {
    lastPointer = event->position().toPoint();
    COvrelaDoc* doc = Document();
    AnswerDrag(*event, doc ? ClassifyDrop(*doc, *event->mimeData(), false, CtrlHeld(*event),
                                          event->buttons() & Qt::RightButton)
                           : DropNone);
}

void COvrelaCtrl::dragMoveEvent(QDragMoveEvent* event) {
    lastPointer = event->position().toPoint();
    COvrelaDoc* doc = Document();
    AnswerDrag(*event, doc ? OfferedDropEffect(*doc, CtrlHeld(*event)) : DropNone);
}

void COvrelaCtrl::dragLeaveEvent(QDragLeaveEvent* event) {
    if (COvrelaDoc* doc = Document()) {
        doc->drop.kind = CDropState::None;
        doc->drop.projectPath.clear();
    }
    event->accept();
}

void COvrelaCtrl::dropEvent(QDropEvent* event) {
    lastPointer = event->position().toPoint();
    AnswerDrag(*event, Drop(*event));
}

int COvrelaCtrl::Drop(const QDropEvent& event) {
    COvrelaDoc* doc = Document();
    if (!doc || !doc->Current())
        return DropNone;
    const int front = int(doc->Current()->layers.size());
    CDropWait wait(doc->Prompt());
    if (!doc->drop.rightButtonDrag)
        wait.Begin();
    const auto ask = [this](bool moveAllowed) {
        return int(AskDropEffect(this, true, moveAllowed));
    };
    return PerformDrop(*doc, nullptr, *event.mimeData(), OfferedDropEffect(*doc, CtrlHeld(event)),
                       front, front, FrameDropActions(*this, wait, ask, DocPixelAt(lastPointer)));
}
