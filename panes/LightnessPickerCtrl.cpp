/*
 * Draws a vertical strip of lightness values for the current hue and saturation, with a marker
 * column on its right showing the picked lightness. The strip image is cached and rebuilt only
 * when hue or saturation changes. Dragging maps the pointer's height to a lightness and reports
 * each new value through the base picker's notification.
 */
#include "panes/LightnessPickerCtrl.h"

#include "panes/HlsColor.h"

#include <QPainter>

CLightnessPickerCtrl::CLightnessPickerCtrl(int controlId, QObject* notifyWindow, QWidget* parent)
    : CPickerCtrl(controlId, notifyWindow, parent) {
    setFixedHeight(hlsMax + 1);
}

void CLightnessPickerCtrl::SetHueSaturation(int hue, int saturation) {
    this->hue = hue;
    this->saturation = saturation;
    update();
}

void CLightnessPickerCtrl::SetMarker(int lightness) {
    this->lightness = lightness;
    update();
}

void CLightnessPickerCtrl::MoveTo(QPoint point) {
    // The top row gives hlsMax and each row down one less; qBound clamps a drag above or below the
    // control to hlsMax or 0.
    const int value = qBound(0, hlsMax - point.y(), hlsMax);
    if (value == lightness)
        return;
    lightness = value;
    repaint();
    Notify(PickerNotification::Changed, value, 0);
}

void CLightnessPickerCtrl::paintEvent(QPaintEvent*) {
    const int stripWidth = width() - markerColumn;
    if (stripWidth <= 0)
        return;
    // The -1 starting values force a build on the first paint; afterwards a repaint for a new
    // marker reuses the cached strip.
    if (hue != stripHue || saturation != stripSaturation) {
        strip = LightnessStrip(hue, saturation);
        stripHue = hue;
        stripSaturation = saturation;
    }
    QPainter painter(this);
    painter.drawImage(QRect(0, 0, stripWidth, strip.height()), strip);
    const QRect column(stripWidth, 0, markerColumn, height());
    painter.fillRect(column, palette().button());
    painter.fillRect(QRect(stripWidth, hlsMax - lightness, markerColumn, 1), Qt::black);
}
