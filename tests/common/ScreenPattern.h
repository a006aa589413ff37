#pragma once

// The picture a desktop test's peer shows on the screen, so that the test
// knows what every pixel of a capture of it must be.

#include <QImage>
#include <QRect>
#include <QRgb>

namespace fixtures {

// Each pixel tells its place: no two in a 256 × 256 area alike.
inline QRgb ScreenPatternColour(int x, int y) {
    return qRgb(x & 255, y & 255, ((x >> 8) * 16 + (y >> 8) * 64 + x * 3 + y * 5) & 255);
}

// The part area of the pattern, given from its top-left pixel.
inline QImage ScreenPattern(const QRect& area) {
    QImage picture(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x)
            picture.setPixel(x, y, ScreenPatternColour(area.x() + x, area.y() + y));
    }
    return picture;
}

} // namespace fixtures
