#pragma once

#include "panes/PickerCtrl.h"

#include <QImage>

// The strip of the 241 lightness values of the current hue and saturation,
// white at the top, with a marker column beside it. Changes are told as
// (lightness, 0).
class CLightnessPickerCtrl : public CPickerCtrl {
    Q_OBJECT
public:
    static constexpr int markerColumn = 10;

    CLightnessPickerCtrl(int controlId, QObject* notifyWindow, QWidget* parent = nullptr);

    int Lightness() const { return lightness; }
    // Gives the strip its hue and saturation and its marker, telling no one.
    void SetHueSaturation(int hue, int saturation);
    void SetMarker(int lightness);

protected:
    void MoveTo(QPoint point) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int hue = 0;
    int saturation = 0;
    int lightness = 0;
    QImage strip;
    int stripHue = -1;
    int stripSaturation = -1;
};
