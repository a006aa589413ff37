#pragma once

#include "gui/AppEvents.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class CEditX;
class QSlider;

// Notifications of the floating slider to the owner of its trigger.
enum SliderNotification : int {
    SLIDER_DRAG_BEGINS = 0,
    SLIDER_DRAG_ENDS = 1,
};

struct SliderMessage {
    static constexpr AppMessage message = WM_APP_SLIDERNOTIFY;
    SliderNotification what = SLIDER_DRAG_BEGINS;
};

// A small borderless pop-up with a vertical slider that edits the number in a
// field: the top of the slider is the maximum. It writes the field's text the
// ordinary way, so the field's owner commits every value; a thumb drag is told
// to the notify window as begin and end, so the owner can make it one edit.
// It closes by itself once the pointer is outside it while no drag is on, and
// on Enter or Esc. It is owned by the main window, never modal.
class CFloatingSliderDialog : public QFrame {
    Q_OBJECT
public:
    static constexpr int autoCloseMs = 100;

    CFloatingSliderDialog(QWidget* mainWindow, QPoint anchor, double minimum, double maximum,
                          CEditX* target, QObject* notifyWindow);
    ~CFloatingSliderDialog() override;

    QSlider* Slider() const { return slider; }
    bool IsDragging() const { return dragging; }
    // One tick of the auto-close timer: closes unless the pointer is over the
    // slider or a drag is on.
    void CheckPointer();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceAt(QPoint anchor);
    void OnThumbMoved();
    void OnPositionChanged(int position);
    void OnThumbReleased();
    void Notify(SliderNotification what);

    double minimum;
    double maximum;
    QPointer<CEditX> target;
    QPointer<QObject> notifyWindow;
    QSlider* slider;
    QTimer timer;
    bool dragging = false;
};

// The "▼" button beside a field that opens a floating slider for it. At most
// one slider is open per trigger; a click while it is open does nothing.
class CFloatingSliderTriggerCtrl : public QWidget {
    Q_OBJECT
public:
    // The slider edits target between minimum and maximum (0 and 100 unless
    // set) and tells notifyWindow of drags with a SliderMessage.
    CFloatingSliderTriggerCtrl(CEditX* target, QObject* notifyWindow, QWidget* parent = nullptr);

    void SetRange(double minimum, double maximum);
    bool IsHovering() const { return hover; }
    // The open slider, if any.
    CFloatingSliderDialog* OpenSlider() const { return slider; }
    void Open();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<CEditX> target;
    QPointer<QObject> notifyWindow;
    double minimum = 0;
    double maximum = 100;
    bool hover = false;
    QPointer<CFloatingSliderDialog> slider;
};
