#pragma once

#include <QImage>

#include <cstdint>

class CKLayerI;
class CRasterTarget;

// The picture the drawing speed is measured with: 1600 × 1600 pixels of 20 × 20
// squares in varied colours and alphas, straight ARGB.
QImage CalibrationPicture();

// One measured draw: the picture as a layer at (10, 10) with scale 0.9 and half
// opacity, the compositor's costliest kind of drawing.
void DrawCalibration(CRasterTarget& target, const QImage& picture);

// Source pixels drawn per second, timed over five such draws; infinite when
// they took no measurable time.
double MeasureDrawingSpeed();

// The largest picture, in pixels, that can be drawn within 40 ms at the
// measured speed: the fraction dropped, at most 2147483647.
int32_t PixelsRealTimeFromSpeed(double pixelsPerSecond);

// The resolution a changing layer is shown at: 1, 0.5, 0.25 or 0.125, the
// largest whose pixel count fits the threshold, or 1 without reduced copies.
float LowResFactor(const CKLayerI& layer, bool useLowRes, int64_t pixelsRealTime);
