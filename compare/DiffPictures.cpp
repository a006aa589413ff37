#include "compare/DiffPictures.h"

#include "compare/RowBands.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A pixel of a picture, or transparent outside it.
class Source {
public:
    explicit Source(const QImage& picture)
        : image(picture.format() == QImage::Format_ARGB32 ||
                        picture.format() == QImage::Format_RGB32
                    ? picture
                    : picture.convertToFormat(QImage::Format_ARGB32)) {}

    bool IsNull() const { return image.isNull(); }
    // The row's pixels from x = 0, and how many there are (0 below the picture).
    int Row(int y, const uint32_t*& pixels) const {
        if (y >= image.height())
            return 0;
        pixels = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        return image.width();
    }

private:
    QImage image;
};

// A straight ARGB pixel laid over white.
inline void OnWhite(uint32_t p, int& r, int& g, int& b) {
    const int alpha = int(p >> 24);
    // Opaque, as the canvas's pictures are: the blend leaves every channel.
    if (alpha == 255) {
        r = int(p >> 16 & 0xFF);
        g = int(p >> 8 & 0xFF);
        b = int(p & 0xFF);
        return;
    }
    const auto blend = [alpha](int channel) { return 255 - ((255 - channel) * alpha + 127) / 255; };
    r = blend(int(p >> 16 & 0xFF));
    g = blend(int(p >> 8 & 0xFF));
    b = blend(int(p & 0xFF));
}

inline int Brightness(uint32_t p) {
    int r, g, b;
    OnWhite(p, r, g, b);
    // The same weights as the difference's brightness, in whole numbers.
    return (r * 299 + g * 587 + b * 114 + 500) / 1000;
}

// Builds an opaque picture of the larger size from pixel(p, q) of each pair.
template <class Combine> QImage Combined(const QImage& a, const QImage& b, const Combine& combine) {
    const QSize size = a.size().expandedTo(b.size());
    const Source first(a);
    const Source second(b);
    if (size.isEmpty() || first.IsNull() || second.IsNull())
        return {};
    QImage result(size, QImage::Format_RGB32);
    if (result.isNull())
        return result;
    ForEachRowBand(size.height(), [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            const uint32_t* rowA = nullptr;
            const uint32_t* rowB = nullptr;
            const int widthA = first.Row(y, rowA);
            const int widthB = second.Row(y, rowB);
            auto* out = reinterpret_cast<uint32_t*>(result.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                out[x] = 0xFF000000u | combine(x < widthA ? rowA[x] : 0, x < widthB ? rowB[x] : 0);
        }
    });
    return result;
}

} // namespace

QImage AmplifiedDifference(const QImage& a, const QImage& b, int gain) {
    return Combined(a, b, [gain](uint32_t p, uint32_t q) {
        int r1, g1, b1, r2, g2, b2;
        OnWhite(p, r1, g1, b1);
        OnWhite(q, r2, g2, b2);
        const auto amplified = [gain](int u, int v) {
            return uint32_t(std::min(255, std::abs(u - v) * gain));
        };
        return amplified(r1, r2) << 16 | amplified(g1, g2) << 8 | amplified(b1, b2);
    });
}

QImage TintComposition(const QImage& a, const QImage& b, TintPair pair) {
    const bool magenta = pair == TintPair::MagentaGreen;
    return Combined(a, b, [magenta](uint32_t p, uint32_t q) {
        const uint32_t ya = uint32_t(Brightness(p));
        const uint32_t yb = uint32_t(Brightness(q));
        // Red always carries a; blue goes with a for magenta, with b for cyan.
        return ya << 16 | yb << 8 | (magenta ? ya : yb);
    });
}
