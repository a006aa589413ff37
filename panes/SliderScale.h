#pragma once

class QSlider;

// A vertical slider over a number range with the maximum at the top: its
// positions run from 0 at the top to 10000 at the bottom.
namespace sliderScale {

inline constexpr int steps = 10000;

// The position showing value, clamped to the range.
int PositionFor(double value, double minimum, double maximum);
double ValueAt(int position, double minimum, double maximum);
// Range 0 … 10000, position 0 at the top, keys and wheel moving the thumb the
// way they point, no tick marks.
void Configure(QSlider* slider);

} // namespace sliderScale
