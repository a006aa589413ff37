#pragma once

#include <QImage>

// The integer hue-lightness-saturation model of the colour dialog: hue,
// lightness and saturation run from 0 to 240, channels from 0 to 255, and
// every division truncates toward zero, so a colour always converts to the
// same numbers.
inline constexpr int hlsMax = 240;
inline constexpr int rgbMax = 255;
// The hue a grey gets.
inline constexpr int greyHue = 160;

struct HlsValue {
    int hue = 0;
    int lightness = 0;
    int saturation = 0;
    bool operator==(const HlsValue&) const = default;
};

struct RgbValue {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const RgbValue&) const = default;
};

// One channel between m1 and m2 for a hue taken as a 16-bit unsigned number,
// so a hue below 0 wraps around and gives m1.
int HueToRgb(int m1, int m2, int hue);
RgbValue HlsToRgb(HlsValue hls);
HlsValue RgbToHls(RgbValue rgb);

// The field of hue (across, 0 to 239) against saturation (down from 240 to 0)
// at medium lightness: 240 × 241 opaque pixels, built once.
const QImage& HueSaturationField();
// The 241 lightness values for a hue and saturation, white at the top: a
// column of 1 × 241 opaque pixels.
QImage LightnessStrip(int hue, int saturation);

// A 0xAARRGGBB value from its parts, and the parts of one.
inline uint32_t Argb(int alpha, RgbValue rgb) {
    return uint32_t(alpha) << 24 | uint32_t(rgb.red) << 16 | uint32_t(rgb.green) << 8 |
           uint32_t(rgb.blue);
}
inline RgbValue RgbOf(uint32_t argb) {
    return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
}
inline int AlphaOf(uint32_t argb) {
    return int(argb >> 24);
}
