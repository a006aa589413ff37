/*
 * Converts between integer HLS on a 0 to 240 scale and RGB on 0 to 255, and renders the colour
 * dialog's two pictures from those conversions. HlsToRgb derives two bounds, m1 and m2, from
 * lightness and saturation and reads each channel off HueToRgb at the hue shifted by a third;
 * RgbToHls takes lightness from the largest and smallest channels and hue from how far each
 * channel lies below the largest.
 */
#include "panes/HlsColor.h"

#include <algorithm>
#include <cstdint>

int HueToRgb(int m1, int m2, int hue) {
    uint16_t h = uint16_t(hue);
    if (h > hlsMax)
        h = uint16_t(h - hlsMax);
    // Rising edge over the first sixth: with m1 0, m2 240 and h 20, (240·20 + 20) / 40 gives 120.
    if (h < hlsMax / 6)
        return m1 + ((m2 - m1) * h + hlsMax / 12) / (hlsMax / 6);
    if (h < hlsMax / 2)
        return m2;
    if (h < hlsMax * 2 / 3)
        return m1 + ((m2 - m1) * (hlsMax * 2 / 3 - h) + hlsMax / 12) / (hlsMax / 6);
    return m1;
}

namespace {

// A value of 0 … 240 as a channel of 0 … 255: (17x + 8) / 16 = (255x + 120) / 240.
int ChannelFrom(int value) {
    return (value * 17 + 8) / 16;
}

} // namespace

RgbValue HlsToRgb(HlsValue hls) {
    const auto [h, l, s] = hls;
    if (s == 0) {
        // A grey scales directly: lightness 120 gives 120·255/240 = 127.
        const int grey = l * rgbMax / hlsMax;
        return {grey, grey, grey};
    }
    // For lightness 120 and saturation 240, m2 is (120·480 + 120) / 240 = 240 and m1 is 0, the
    // full range of a pure hue.
    const int m2 = l <= hlsMax / 2 ? (l * (s + hlsMax) + hlsMax / 2) / hlsMax
                                   : l + s - (l * s + hlsMax / 2) / hlsMax;
    const int m1 = 2 * l - m2;
    return {ChannelFrom(HueToRgb(m1, m2, h + hlsMax / 3)), ChannelFrom(HueToRgb(m1, m2, h)),
            ChannelFrom(HueToRgb(m1, m2, h - hlsMax / 3))};
}

HlsValue RgbToHls(RgbValue rgb) {
    const auto [r, g, b] = rgb;
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    const int sum = high + low;
    HlsValue hls;
    // Pure red (255, 0, 0): sum 255 gives (255·240 + 255) / 510 = 120, medium lightness.
    hls.lightness = (sum * hlsMax + rgbMax) / (2 * rgbMax);
    if (high == low) {
        hls.hue = greyHue;
        return hls;
    }
    const int d = high - low;
    hls.saturation = hls.lightness <= hlsMax / 2
                         ? (d * hlsMax + sum / 2) / sum
                         : (d * hlsMax + (2 * rgbMax - sum) / 2) / (2 * rgbMax - sum);
    // How far each channel lies below the maximum, in sixths of the hue circle.
    const auto delta = [&](int c) { return ((high - c) * (hlsMax / 6) + d / 2) / d; };
    if (r == high)
        hls.hue = delta(b) - delta(g);
    else if (g == high)
        hls.hue = hlsMax / 3 + delta(r) - delta(b);
    else
        hls.hue = hlsMax * 2 / 3 + delta(g) - delta(r);
    // A red-high colour with blue above green comes out negative: (255, 0, 128) gives delta(b) 20
    // and delta(g) 40, so hue −20 wraps to 220.
    if (hls.hue < 0)
        hls.hue += hlsMax;
    if (hls.hue > hlsMax)
        hls.hue -= hlsMax;
    return hls;
}

namespace {

QRgb Pixel(HlsValue hls) {
    const RgbValue rgb = HlsToRgb(hls);
    return qRgb(rgb.red, rgb.green, rgb.blue);
}

} // namespace

const QImage& HueSaturationField() {
    static const QImage field = [] {
        QImage image(hlsMax, hlsMax + 1, QImage::Format_RGB32);
        for (int row = 0; row <= hlsMax; ++row) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
            for (int hue = 0; hue < hlsMax; ++hue)
                line[hue] = Pixel({hue, hlsMax / 2, hlsMax - row});
        }
        // Saturation 0 is the grey of medium lightness.
        auto* bottom = reinterpret_cast<QRgb*>(image.scanLine(hlsMax));
        // The bottom row takes the grey 127 that HlsToRgb gives at lightness 120.
        std::fill(bottom, bottom + hlsMax, qRgb(127, 127, 127));
        return image;
    }();
    return field;
}

QImage LightnessStrip(int hue, int saturation) {
    QImage strip(1, hlsMax + 1, QImage::Format_RGB32);
    for (int row = 0; row <= hlsMax; ++row)
        strip.setPixel(0, row, Pixel({hue, hlsMax - row, saturation}));
    return strip;
}
