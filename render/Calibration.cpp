/*
 * Measures how fast the compositor draws and turns that speed into the pixel threshold for showing
 * changing layers at reduced resolution. CalibrationPicture makes a fixed test picture, and
 * MeasureDrawingSpeed times DrawCalibration on it. PixelsRealTimeFromSpeed converts the speed into
 * a pixel budget, and LowResFactor compares a layer's natural area with that budget.
 */
#include "render/Calibration.h"

#include "imaging/RasterTarget.h"
#include "model/KLayerI.h"
#include "render/Compositor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>

namespace {

// kSide is a multiple of kSquare, so 80 × 80 squares fill each row exactly and no fill runs past a
// row's end.
constexpr int kSide = 1600;
constexpr int kSquare = 20;
constexpr int kRuns = 5;

// Any varied colours serve; a fixed seed keeps runs comparable.
QRgb NextColour(std::minstd_rand& random) {
    // Each channel is drawn in its own statement so that the order of draws, and with it every
    // colour, is fixed; inside a single call the argument order would be unspecified.
    const auto next = [&] { return int(random() % 256); };
    const int blue = next();
    const int green = next();
    const int red = next();
    const int alpha = next();
    return qRgba(red, green, blue, alpha);
}

} // namespace

QImage CalibrationPicture() {
    QImage picture(kSide, kSide, QImage::Format_ARGB32);
    std::minstd_rand random(1);
    for (int top = 0; top < kSide; top += kSquare) {
        for (int left = 0; left < kSide; left += kSquare) {
            const QRgb colour = NextColour(random);
            for (int y = top; y < top + kSquare; ++y) {
                auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
                std::fill(row + left, row + left + kSquare, colour);
            }
        }
    }
    return picture;
}

void DrawCalibration(CRasterTarget& target, const QImage& picture) {
    target.DrawImage(
        picture, QRectF(-0.5, -0.5, picture.width(), picture.height()),
        ImageLayerMatrix(10, 10, picture.width(), picture.height(), 0.9f, 0.9f, false, 0),
        OpacityFactor(50));
}

double MeasureDrawingSpeed() {
    using Clock = std::chrono::steady_clock;
    // Converted once, untimed: pictures are drawn from their ready form.
    const QImage picture =
        CalibrationPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Clock::duration spent{};
    for (int run = 0; run < kRuns; ++run) {
        // A fresh transparent canvas for each run gives every timed draw the same work.
        QImage canvas(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        CRasterTarget target(canvas);
        const auto start = Clock::now();
        DrawCalibration(target, picture);
        spent += Clock::now() - start;
    }
    const double seconds = std::chrono::duration<double>(spent).count();
    // Five runs of 1600 × 1600 = 12,800,000 source pixels; when spent is zero, the division gives
    // infinity.
    return double(kRuns) * kSide * kSide / seconds;
}

int32_t PixelsRealTimeFromSpeed(double pixelsPerSecond) {
    constexpr double most = std::numeric_limits<int32_t>::max();
    // This is 40 ms of drawing: at 50,000,000 pixels per second it gives 2,000,000 pixels.
    const double pixels = pixelsPerSecond * 0.04;
    // The test is written as not-less-than so that infinity and NaN also give the maximum instead
    // of reaching the cast.
    return !(pixels < most) ? std::numeric_limits<int32_t>::max() : int32_t(std::trunc(pixels));
}

float LowResFactor(const CKLayerI& layer, bool useLowRes, int64_t pixelsRealTime) {
    // Widened before multiplying so that large natural sizes cannot overflow int.
    const int64_t area = int64_t(layer.naturalWidth) * layer.naturalHeight;
    if (!useLowRes || area <= pixelsRealTime)
        return 1;
    // Halving both sides quarters the area: 8,000,000 pixels against a budget of 2,000,000 gives
    // 8,000,000 / 4 = 2,000,000, so 0.5.
    if (area / 4 <= pixelsRealTime)
        return 0.5f;
    if (area / 16 <= pixelsRealTime)
        return 0.25f;
    return 0.125f;
}
