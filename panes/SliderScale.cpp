/*
 * Converts between a number range and positions 0…steps on a slider that shows the maximum at the
 * top.
 */
#include "panes/SliderScale.h"

#include <QSlider>

#include <cmath>

namespace sliderScale {

int PositionFor(double value, double minimum, double maximum) {
    // Written as !(value < maximum) so that NaN is also clamped to the maximum.
    if (!(value < maximum))
        value = maximum;
    else if (value <= minimum)
        value = minimum;
    // Example: range 0…1 and value 0.25 give lround(2500), so position 7500.
    return steps - int(std::lround((value - minimum) / (maximum - minimum) * steps));
}

double ValueAt(int position, double minimum, double maximum) {
    return minimum + double(steps - position) / steps * (maximum - minimum);
}

void Configure(QSlider* slider) {
    slider->setOrientation(Qt::Vertical);
    slider->setRange(0, steps);
    slider->setInvertedAppearance(true);
    slider->setInvertedControls(true);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setPageStep(steps / 10);
}

} // namespace sliderScale
