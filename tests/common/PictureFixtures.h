#pragma once

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

// Small pictures and pixel comparisons for the drawing tests.
namespace render {

inline QImage Solid(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A picture from its pixels, row by row.
inline QImage Pixels(int w, int h, std::initializer_list<QRgb> pixels) {
    QImage image(w, h, QImage::Format_ARGB32);
    auto next = pixels.begin();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, *next++);
    }
    return image;
}

// A premultiplied drawing surface, read back as straight ARGB.
inline QImage Surface(int w, int h, QRgb fill = 0) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(fill));
    return image;
}

inline QImage Straight(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Is every channel of a within tolerance of b?
inline bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance &&
           std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// The largest difference of a colour channel between a and b, alpha aside.
inline int ColourDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The largest ColourDifference between pixels of two pictures of one size.
inline int LargestColourDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            largest = std::max(largest, ColourDifference(a.pixel(x, y), b.pixel(x, y)));
    }
    return largest;
}

} // namespace render
