/*
 * A hue-against-saturation field that draws its image and a cross-hair. MoveTo turns a widget
 * point into hue and saturation, stores them, repaints and notifies through CPickerCtrl. SetMarker
 * sets the marker silently and leaves the repaint for later.
 */
#include "panes/ColorPickerCtrl.h"

#include "panes/HlsColor.h"

#include <QPainter>

CColorPickerCtrl::CColorPickerCtrl(int controlId, QObject* notifyWindow, QWidget* parent)
    : CPickerCtrl(controlId, notifyWindow, parent) {
    setFixedSize(HueSaturationField().size());
}

QPoint CColorPickerCtrl::PointFor(int hue, int saturation) {
    // Widget rows grow downward, so saturation is flipped: full saturation is row 0.
    return {hue, hlsMax - saturation};
}

void CColorPickerCtrl::SetMarker(int hue, int saturation) {
    if (hue == markerX && saturation == markerY)
        return;
    markerX = hue;
    markerY = saturation;
    update();
}

void CColorPickerCtrl::MoveTo(QPoint point) {
    // Hue stops one short of hlsMax while saturation reaches it. repaint draws the new marker at
    // once, before the notification goes out.
    const int x = qBound(0, point.x(), hlsMax - 1);
    const int y = qBound(0, hlsMax - point.y(), hlsMax);
    if (x == markerX && y == markerY)
        return;
    markerX = x;
    markerY = y;
    repaint();
    Notify(PickerNotification::Changed, x, y);
}

void CColorPickerCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, HueSaturationField());
    // Four strokes of 6 pixels, 3 pixels away from the picked point.
    const int x = markerX;
    const int row = hlsMax - markerY;
    for (const QRect& stroke : {QRect(x - 9, row, 6, 1), QRect(x + 3, row, 6, 1),
                                QRect(x, row - 9, 1, 6), QRect(x, row + 3, 1, 6)})
        painter.fillRect(stroke, Qt::black);
}
