/*
 * Turns left-button drags into Begin, Changed and End notifications sent to the notify window with
 * the control's id. The tracking flag makes sure each Begin is matched by exactly one End, whether
 * the drag ends with a release, CancelMode or the widget being hidden. Subclasses only map points
 * to values in MoveTo.
 */
#include "panes/PickerCtrl.h"

#include <QMouseEvent>

CPickerCtrl::CPickerCtrl(int controlId, QObject* notifyWindow, QWidget* parent)
    : QWidget(parent), controlId(controlId), notifyWindow(notifyWindow) {}

void CPickerCtrl::Notify(PickerNotification::Code code, int first, int second) {
    if (notifyWindow)
        SendAppMessage(notifyWindow,
                       PickerMessage{controlId, PickerNotification{code, first, second}});
}

void CPickerCtrl::mousePressEvent(QMouseEvent* event) {
    // A press during a drag that is already running is ignored, so no second Begin is sent.
    if (event->button() != Qt::LeftButton || tracking)
        return;
    Notify(PickerNotification::Begin);
    MoveTo(event->position().toPoint());
    tracking = true;
}

void CPickerCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (tracking)
        MoveTo(event->position().toPoint());
}

void CPickerCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (!tracking || event->button() != Qt::LeftButton)
        return;
    tracking = false;
    MoveTo(event->position().toPoint());
    Notify(PickerNotification::End);
}

void CPickerCtrl::CancelMode() {
    if (!tracking)
        return;
    tracking = false;
    Notify(PickerNotification::End);
}

void CPickerCtrl::hideEvent(QHideEvent* event) {
    CancelMode();
    QWidget::hideEvent(event);
}
