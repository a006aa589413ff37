#include "compare/ImageDiff.h"

#include "compare/RowBands.h"
#include "imaging/Platform.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>

using namespace pixeldelta;

namespace {

// Both pictures as 32-bit straight ARGB of the compared size. Pictures already
// of that size and format are used as they are; others are converted or
// filled out with transparent pixels.
QImage Prepared(QImage picture, QSize size) {
    const bool straight =
        picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32;
    if (picture.size() == size && straight)
        return picture;
    const QImage converted = straight ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    if (picture.size() == size)
        return converted;
    QImage padded(size, QImage::Format_ARGB32);
    if (padded.isNull())
        return padded;
    padded.fill(0);
    for (int y = 0; y < converted.height(); ++y)
        std::copy_n(converted.constScanLine(y), 4 * qsizetype(converted.width()),
                    padded.scanLine(y));
    return padded;
}

// Read access to a prepared picture by pixel.
class PixelGrid {
public:
    explicit PixelGrid(const QImage& image)
        : bits(image.constBits()), stride(image.bytesPerLine()), width(image.width()),
          height(image.height()) {}

    uint32_t At(int x, int y) const {
        return reinterpret_cast<const uint32_t*>(bits + y * stride)[x];
    }
    const uint32_t* Row(int y) const {
        return reinterpret_cast<const uint32_t*>(bits + y * stride);
    }

    const uchar* bits;
    qsizetype stride;
    int width;
    int height;
};

// The 3 × 3 neighbourhood of a pixel, clipped at the picture's edges; a pixel
// on an edge counts one missing neighbour as equal to it.
struct Neighbourhood {
    Neighbourhood(int x, int y, int width, int height)
        : x0(std::max(x - 1, 0)), y0(std::max(y - 1, 0)), x1(std::min(x + 1, width - 1)),
          y1(std::min(y + 1, height - 1)), edge(x == x0 || x == x1 || y == y0 || y == y1 ? 1 : 0) {}
    int x0;
    int y0;
    int x1;
    int y1;
    int edge;
};

// Has the pixel at least three neighbours of exactly its value?
bool HasManySiblings(const PixelGrid& grid, int x, int y) {
    const Neighbourhood n(x, y, grid.width, grid.height);
    const uint32_t value = grid.At(x, y);
    int equal = n.edge;
    for (int nx = n.x0; nx <= n.x1; ++nx) {
        for (int ny = n.y0; ny <= n.y1; ++ny) {
            if ((nx != x || ny != y) && grid.At(nx, ny) == value && ++equal > 2)
                return true;
        }
    }
    return false;
}

// Does the pixel of picture look like anti-aliasing: at most two equal
// neighbours, both a darker and a brighter one, and the darkest or the
// brightest of them sitting in a flat area (three equal neighbours) of both
// pictures? Neighbours are visited column by column, as pixelmatch does, so
// that ties pick the same darkest and brightest pixel.
bool Antialiased(const PixelGrid& picture, const PixelGrid& other, int x, int y,
                 DiffBackdrop backdrop) {
    const Neighbourhood n(x, y, picture.width, picture.height);
    const uint32_t centre = picture.At(x, y);
    const qint64 offset = 4 * (qint64(y) * picture.width + x);
    int equal = n.edge;
    double darkest = 0;
    double brightest = 0;
    int darkX = 0, darkY = 0, brightX = 0, brightY = 0;
    for (int nx = n.x0; nx <= n.x1; ++nx) {
        for (int ny = n.y0; ny <= n.y1; ++ny) {
            if (nx == x && ny == y)
                continue;
            const double delta = BrightnessDelta(centre, picture.At(nx, ny), offset, backdrop);
            if (delta == 0) {
                if (++equal > 2)
                    return false;
            } else if (delta < darkest) {
                darkest = delta;
                darkX = nx;
                darkY = ny;
            } else if (delta > brightest) {
                brightest = delta;
                brightX = nx;
                brightY = ny;
            }
        }
    }
    if (darkest == 0 || brightest == 0)
        return false;
    return (HasManySiblings(picture, darkX, darkY) && HasManySiblings(other, darkX, darkY)) ||
           (HasManySiblings(picture, brightX, brightY) && HasManySiblings(other, brightX, brightY));
}

// The base pixel as pixelmatch draws it under the highlights: its brightness
// faded over white, cut to a whole number.
uint32_t FadedGrey(uint32_t p, double opacity) {
    const double brightness = double(p >> 16 & 0xFF) * 0.29889531 +
                              double(p >> 8 & 0xFF) * 0.58662247 + double(p & 0xFF) * 0.11448223;
    const double value = 255 + (brightness - 255) * opacity * double(p >> 24) / 255;
    const uint32_t grey = uint32_t(value);
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

// What became of a pixel, for the highlight picture.
enum Verdict : uint8_t { Similar, Differs, Excused };

struct BandCounts {
    qint64 differing = 0;
    qint64 antialiased = 0;
    double largest = 0;

    void Add(const BandCounts& other) {
        differing += other.differing;
        antialiased += other.antialiased;
        largest = std::max(largest, other.largest);
    }
};

// The highlight picture's pixel for a verdict over the base pixel p.
uint32_t HighlightColour(Verdict verdict, uint32_t p, const CHighlightStyle& style) {
    switch (verdict) {
    case Differs:
        return style.differing | 0xFF000000u;
    case Excused:
        return style.antialiased | 0xFF000000u;
    default:
        return FadedGrey(p, style.baseOpacity);
    }
}

// Where the verdicts go besides the counts: nowhere, into a map for a later
// paint, or straight into the base picture's own pixels as highlight colours,
// which only a count that never looks at neighbours may do.
struct Verdicts {
    uint8_t* map = nullptr;
    bool paintBase = false; // the base picture's pixels are owned and writable
    const CHighlightStyle* style = nullptr;
};

class Differ {
public:
    Differ(const QImage& base, const QImage& other, const CDiffOptions& options)
        : a(base), b(other), options(options),
          limit(maxYiqDelta * options.threshold * options.threshold) {}

    BandCounts Rows(int first, int last, const Verdicts& out) const {
        BandCounts counts;
        for (int y = first; y < last; ++y)
            Row(y, counts, out);
        return counts;
    }

private:
    void Row(int y, BandCounts& counts, const Verdicts& out) const {
        const uint32_t* rowA = a.Row(y);
        const uint32_t* rowB = b.Row(y);
        uint8_t* mapRow = out.map ? out.map + qsizetype(y) * a.width : nullptr;
        uint32_t* paintRow = out.paintBase ? const_cast<uint32_t*>(rowA) : nullptr;
        const qint64 rowOffset = 4 * qint64(y) * a.width;
        for (int x = 0; x < a.width; ++x) {
            const uint32_t p = rowA[x];
            const uint32_t q = rowB[x];
            const double delta =
                p == q ? 0 : ColourDelta(p, q, rowOffset + 4 * qint64(x), options.backdrop);
            const double size = std::abs(delta);
            counts.largest = std::max(counts.largest, size);
            Verdict verdict = Similar;
            if (size > limit) {
                verdict =
                    options.ignoreAntialiasing && (Antialiased(a, b, x, y, options.backdrop) ||
                                                   Antialiased(b, a, x, y, options.backdrop))
                        ? Excused
                        : Differs;
                ++(verdict == Excused ? counts.antialiased : counts.differing);
            }
            if (mapRow)
                mapRow[x] = verdict;
            else if (paintRow)
                paintRow[x] = HighlightColour(verdict, p, *out.style);
        }
    }

    PixelGrid a;
    PixelGrid b;
    const CDiffOptions& options;
    double limit;
};

// Compares a and b row band by row band on every core.
CDiffResult Count(const QImage& a, const QImage& b, const CDiffOptions& options,
                  const Verdicts& out) {
    const Differ differ(a, b, options);
    std::mutex merge;
    BandCounts total;
    ForEachRowBand(a.height(), [&](int first, int last) {
        const BandCounts counts = differ.Rows(first, last, out);
        const std::lock_guard<std::mutex> lock(merge);
        total.Add(counts);
    });
    CDiffResult result;
    result.size = a.size();
    result.differing = total.differing;
    result.antialiased = total.antialiased;
    result.largest = ThresholdOfDelta(total.largest);
    return result;
}

// Turns the base picture into the highlight picture by the verdicts' map,
// pixel by pixel in place.
void Paint(QImage& picture, const uint8_t* verdicts, const CHighlightStyle& style) {
    const int width = picture.width();
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    ForEachRowBand(picture.height(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(bits + y * stride);
            const uint8_t* verdict = verdicts + qsizetype(y) * width;
            for (int x = 0; x < width; ++x)
                row[x] = HighlightColour(Verdict(verdict[x]), row[x], style);
        }
    });
}

} // namespace

double CDiffResult::Percentage() const {
    const qint64 compared = Compared();
    return compared > 0 ? 100.0 * double(differing) / double(compared) : 0;
}

double ThresholdOfDelta(double delta) {
    return std::sqrt(std::abs(delta) / maxYiqDelta);
}

CDiffResult DiffImages(const QImage& base, const QImage& other, const CDiffOptions& options) {
    const QSize size = base.size().expandedTo(other.size());
    if (size.isEmpty())
        return {};
    const QImage a = Prepared(base, size);
    const QImage b = Prepared(other, size);
    if (a.isNull() || b.isNull())
        return {};
    return Count(a, b, options, {});
}

CDiffResult HighlightDifferences(QImage base, const QImage& other, const CDiffOptions& options,
                                 QImage& highlight, const CHighlightStyle& style) {
    highlight = QImage();
    const QSize size = base.size().expandedTo(other.size());
    if (size.isEmpty())
        return {};
    QImage a = Prepared(std::move(base), size);
    const QImage b = Prepared(other, size);
    // Owned before the count reads it: a copy first when the caller kept it.
    uchar* bits = a.isNull() ? nullptr : a.bits();
    if (!bits || b.isNull())
        return {};
    CDiffResult result;
    if (!options.ignoreAntialiasing) {
        // Each pixel is read once, then painted.
        result = Count(a, b, options, {nullptr, true, &style});
    } else {
        // The anti-aliasing test reads neighbours two pixels away, in both
        // pictures: the base is painted only once every pixel is judged.
        const qsizetype pixels = qsizetype(size.width()) * size.height();
        std::unique_ptr<uint8_t[]> verdicts(new (std::nothrow) uint8_t[size_t(pixels)]);
        if (!verdicts)
            return {};
        os::AdviseHugePages(verdicts.get(), size_t(pixels));
        result = Count(a, b, options, {verdicts.get(), false, nullptr});
        Paint(a, verdicts.get(), style);
    }
    a.reinterpretAsFormat(QImage::Format_ARGB32);
    highlight = std::move(a);
    return result;
}
