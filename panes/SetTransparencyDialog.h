#pragma once

#include "model/KLayerI.h"

#include <QDialog>

#include <optional>

class CEditX;
class QSlider;

// "不透過率": the opacity of a copy of an image layer, with a number field and
// a vertical slider whose top is the maximum. The slider clamps only its own
// position: OK gives the copy the number as typed.
class CSetTransparencyDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int idOpacity = 1028;
    static constexpr int idSlider = 1147;

    CSetTransparencyDialog(ImageLayerPtr layer, double minimum, double maximum,
                           std::optional<QPoint> placement, QWidget* parent);

    const ImageLayerPtr& Layer() const { return layer; }
    CEditX* OpacityField() const { return field; }
    QSlider* Slider() const { return slider; }

    void accept() override;

private:
    void OnSliderMoved(int position);
    void OnTextChanged();

    ImageLayerPtr layer;
    double minimum;
    double maximum;
    CEditX* field;
    QSlider* slider;
    int internal = 0;
};
