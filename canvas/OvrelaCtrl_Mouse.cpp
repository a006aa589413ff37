// The pointer on the canvas: every left-button event goes to the current tool
// as a document point with its key flags; the right button opens the menu.
#include "canvas/OvrelaCtrl.h"

#include "canvas/tools/CanvasTool.h"

#include <QApplication>
#include <QMouseEvent>

// The tool gets the client point unchanged beside its document point, with whatever key and button
// flags the caller passes, so every tool call below sees both coordinates from a single
// conversion.
CPointerEvent COvrelaCtrl::PointerAt(QPoint client, int flags) const {
    return {client, geometry.DocPointAt(client), flags};
}

void COvrelaCtrl::mousePressEvent(QMouseEvent* event) {
    lastPointer = event->position().toPoint();
    // The pointer and flags are stored on every event so that ResyncMouseMove can later replay a
    // move to the tool at the last known point without a fresh mouse event.
    lastFlags = MouseKeyFlags(event->buttons(), event->modifiers());
    if (event->button() == Qt::RightButton)
        RightPress(lastPointer);
    else if (event->button() == Qt::LeftButton) {
        // Listeners hear of the click before the tool handles the press.
        Q_EMIT canvasClicked(geometry.DocPointAt(lastPointer));
        tool->Press(PointerAt(lastPointer, lastFlags));
    } else
        event->ignore();
}

void COvrelaCtrl::mouseMoveEvent(QMouseEvent* event) {
    lastPointer = event->position().toPoint();
    lastFlags = MouseKeyFlags(event->buttons(), event->modifiers());
    // Moves reach the tool whether or not a button is held, since the flags carry the buttons.
    ResyncMouseMove(lastFlags);
}

void COvrelaCtrl::mouseReleaseEvent(QMouseEvent* event) {
    lastPointer = event->position().toPoint();
    lastFlags = MouseKeyFlags(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        tool->Release(PointerAt(lastPointer, lastFlags));
    else if (event->button() == Qt::RightButton)
        RightRelease(lastPointer);
    else
        event->ignore();
}

void COvrelaCtrl::ResyncMouseMove(int flags) {
    tool->Move(PointerAt(lastPointer, flags));
}

void COvrelaCtrl::CancelMode() {
    tool->Cancel();
    // The no-pointer report is sent only when the cursor now rests on some other widget or none.
    if (QApplication::widgetAt(QCursor::pos()) != viewport())
        ReportNoPointer();
}
