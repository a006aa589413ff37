#pragma once

#include "panes/PickerCtrl.h"

// The field of hue (across) against saturation (up) at medium lightness,
// exactly 240 × 241 pixels, with a cross-hair on the picked hue and
// saturation. Changes are told as (hue, saturation).
class CColorPickerCtrl : public CPickerCtrl {
    Q_OBJECT
public:
    CColorPickerCtrl(int controlId, QObject* notifyWindow, QWidget* parent = nullptr);

    int Hue() const { return markerX; }
    int Saturation() const { return markerY; }
    // Moves the cross-hair without telling anyone.
    void SetMarker(int hue, int saturation);
    // The widget point that picks hue and saturation.
    static QPoint PointFor(int hue, int saturation);

protected:
    void MoveTo(QPoint point) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int markerX = 0;
    int markerY = 0;
};
