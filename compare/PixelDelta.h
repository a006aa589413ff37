#pragma once

#include <QtGlobal>

#include <cstdint>

// The colour distance of two pixels as the difference count uses it: the
// squared distance in YIQ with the weights of Kotsarenko and Ramos, so that a
// threshold t (0 to 1) lets pass every delta up to 35215·t². Pixels are 32-bit
// straight ARGB (0xAARRGGBB). See-through pixels are laid over a backdrop
// first; the functions are inline because the counting loops call them for
// every pixel, and their arithmetic is kept in this order on purpose: the
// counts must equal those of pixelmatch to the last pixel.

// The largest delta two pixels can have.
inline constexpr double maxYiqDelta = 35215;

// What see-through pixels are laid over before their colours are compared. The
// pattern, pixelmatch's default since version 7, tells a transparent pixel
// from any opaque colour; white makes transparent equal to white.
enum class DiffBackdrop { Pattern, White };

namespace pixeldelta {

// The backdrop's channels at a pixel, named by the byte offset of the pixel
// (4 × its index in the compared area) as pixelmatch names it.
struct Backdrop {
    int r = 255;
    int g = 255;
    int b = 255;
};

inline Backdrop BackdropAt(qint64 byteOffset, DiffBackdrop kind) {
    if (kind == DiffBackdrop::White)
        return {};
    // Two levels per channel, switching at irrational periods so that the
    // channels do not line up; the offset is a multiple of 4, so red stays low.
    const double k = double(byteOffset);
    return {48 + 159 * int(byteOffset % 2), 48 + 159 * int(qint64(k / 1.618033988749895) % 2),
            48 + 159 * int(qint64(k / 2.618033988749895) % 2)};
}

struct Channels {
    double r;
    double g;
    double b;
};

// The channel differences of two pixels, laid over the backdrop when either is
// not opaque. Exact: the sums are whole numbers before the one division.
inline Channels Differences(uint32_t p, uint32_t q, qint64 byteOffset, DiffBackdrop backdrop) {
    const int r1 = int(p >> 16 & 0xFF), g1 = int(p >> 8 & 0xFF), b1 = int(p & 0xFF);
    const int r2 = int(q >> 16 & 0xFF), g2 = int(q >> 8 & 0xFF), b2 = int(q & 0xFF);
    const int a1 = int(p >> 24);
    const int a2 = int(q >> 24);
    if (a1 == 255 && a2 == 255)
        return {double(r1 - r2), double(g1 - g2), double(b1 - b2)};
    const Backdrop under = BackdropAt(byteOffset, backdrop);
    const int da = a1 - a2;
    return {double(r1 * a1 - r2 * a2 - under.r * da) / 255,
            double(g1 * a1 - g2 * a2 - under.g * da) / 255,
            double(b1 * a1 - b2 * a2 - under.b * da) / 255};
}

// The brightness (Y) part of a difference.
inline double Brightness(const Channels& d) {
    return d.r * 0.29889531 + d.g * 0.58662247 + d.b * 0.11448223;
}

// The squared YIQ distance of two different pixels, negative when q is the
// brighter one.
inline double ColourDelta(uint32_t p, uint32_t q, qint64 byteOffset, DiffBackdrop backdrop) {
    const Channels d = Differences(p, q, byteOffset, backdrop);
    const double y = Brightness(d);
    const double i = d.r * 0.59597799 - d.g * 0.27417610 - d.b * 0.32180189;
    const double iq = d.r * 0.21147017 - d.g * 0.52261711 + d.b * 0.31114694;
    const double delta = 0.5053 * y * y + 0.299 * i * i + 0.1957 * iq * iq;
    return y > 0 ? -delta : delta;
}

// The brightness difference of a pixel and its neighbour, 0 for equal pixels.
inline double BrightnessDelta(uint32_t centre, uint32_t neighbour, qint64 centreOffset,
                              DiffBackdrop backdrop) {
    if (centre == neighbour)
        return 0;
    return Brightness(Differences(centre, neighbour, centreOffset, backdrop));
}

} // namespace pixeldelta
