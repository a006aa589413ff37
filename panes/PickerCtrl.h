#pragma once

#include "gui/AppEvents.h"

#include <QPointer>
#include <QWidget>

// What a picker tells its dialog.
struct PickerNotification {
    enum Code : int { Begin = 0, Changed = 1, End = 2 };
    int code = Begin;
    int first = 0;
    int second = 0;
};

// It shares its number with a field's commit; each finds only its own.
struct PickerMessage {
    static constexpr AppMessage message = WM_APP_VALUECOMMIT;
    int control = 0;
    PickerNotification note;
};

// A control the user picks a value from by pressing the left button and
// dragging: begin on the press, a change whenever the picked value moves,
// end on the release or when the drag is cancelled.
class CPickerCtrl : public QWidget {
    Q_OBJECT
public:
    CPickerCtrl(int controlId, QObject* notifyWindow, QWidget* parent);

    int ControlId() const { return controlId; }
    bool IsTracking() const { return tracking; }
    // Ends a drag that lost the mouse: the dialog hid or closed meanwhile.
    void CancelMode();

protected:
    // Picks the value under the point, telling the dialog when it changed.
    virtual void MoveTo(QPoint point) = 0;
    void Notify(PickerNotification::Code code, int first = 0, int second = 0);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int controlId;
    QPointer<QObject> notifyWindow;
    bool tracking = false;
};
