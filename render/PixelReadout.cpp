/*
 * Reads out what each visible layer shows at one canvas pixel and blends those colours into the
 * composite there. ReadPixel walks the list from back to front and asks ReadLayer for each layer.
 * An image layer goes through SourcePixelAt, which inverts the compositor's placement matrix to
 * find the stored picture pixel, then through the caller's lookup for its colour. A fill layer
 * tests its box or the ellipse inscribed in it. Colours are blended with straight-alpha Over, and
 * the readouts are returned front first with the canvas last.
 */
#include "render/PixelReadout.h"

#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"
#include "render/Compositor.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

// A straight-alpha colour with channels from 0 to 1, for blending.
struct Colour {
    double a = 0, r = 0, g = 0, b = 0;
};

// Only alpha takes alphaFactor: an alpha of 128 with a factor of 0.5 gives 128/255*0.5, about
// 0.251.
Colour FromArgb(QRgb argb, double alphaFactor = 1) {
    return {qAlpha(argb) / 255.0 * alphaFactor, qRed(argb) / 255.0, qGreen(argb) / 255.0,
            qBlue(argb) / 255.0};
}

QRgb ToArgb(const Colour& c) {
    // Clamped before rounding, so a blend that strays past 0..1 still lands in 0..255; 0.5 gives
    // lround(127.5) = 128.
    const auto channel = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return qRgba(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

// Source over destination, both straight.
Colour Over(const Colour& src, const Colour& dst) {
    // Example: half-opaque red over opaque blue gives a = 0.5 + 1*0.5 = 1, r = 0.5 and b = 0.5.
    // Dividing by a undoes the premultiplication, and a <= 0 returns transparent instead of
    // dividing by zero.
    const double a = src.a + dst.a * (1 - src.a);
    if (a <= 0)
        return {};
    const auto mix = [&](double s, double d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
    return {a, mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b)};
}

bool FillCovers(const CKLayerF& fill, QPoint doc) {
    const QRect box = fill.GetBounds();
    if (box.width() <= 0 || box.height() <= 0)
        return false;
    if (!fill.ellipse)
        return box.contains(doc);
    // The ellipse inscribed in the box, tested at the pixel's centre.
    const double rx = box.width() / 2.0;
    const double ry = box.height() / 2.0;
    // The centre sits half a pixel left of box.x + rx, so a box at 0 of width 4 gives dx of -0.75,
    // -0.25, 0.25 and 0.75, symmetric across its pixels.
    const double dx = (doc.x() - (box.x() + rx - 0.5)) / rx;
    const double dy = (doc.y() - (box.y() + ry - 0.5)) / ry;
    return dx * dx + dy * dy <= 1;
}

struct LayerPixel {
    CLayerReadout readout;
    double opacity = 1; // what the layer's alpha is multiplied by when blended
};

LayerPixel ReadImage(const CKLayerI& image, QPoint doc, const PictureLookup& lookup) {
    LayerPixel pixel;
    pixel.opacity = OpacityFactor(image.opacity);
    const std::optional<QPoint> source = SourcePixelAt(image, doc);
    if (!source)
        return pixel;
    pixel.readout.inside = true;
    pixel.readout.source = *source;
    // With no lookup or no picture at hand, the layer stays inside with no colour. The bounds
    // check also covers a picture whose size differs from the natural size.
    const QImage* picture = lookup ? lookup(image) : nullptr;
    if (!picture || !QRect(QPoint(0, 0), picture->size()).contains(*source))
        return pixel;
    QRgb argb = picture->pixel(*source);
    // Colour channels are inverted and alpha is kept.
    if (image.negative)
        argb = qRgba(255 - qRed(argb), 255 - qGreen(argb), 255 - qBlue(argb), qAlpha(argb));
    pixel.readout.colour = argb;
    return pixel;
}

LayerPixel ReadLayer(const CKLayer& layer, QPoint doc, const PictureLookup& lookup) {
    if (const auto* image = dynamic_cast<const CKLayerI*>(&layer))
        return ReadImage(*image, doc, lookup);
    LayerPixel pixel;
    if (const auto* fill = dynamic_cast<const CKLayerF*>(&layer); fill && FillCovers(*fill, doc)) {
        pixel.readout.inside = true;
        pixel.readout.source = doc - fill->GetBounds().topLeft();
        pixel.readout.colour = fill->color;
    }
    return pixel;
}

} // namespace

std::optional<QPoint> SourcePixelAt(const CKLayerI& image, QPoint doc) {
    const int w = image.naturalWidth;
    const int h = image.naturalHeight;
    if (w <= 0 || h <= 0)
        return std::nullopt;
    float angle = 0;
    bool flipV = false;
    bool flipH = false;
    // The flips are not in the matrix; they are undone on the stored pixel below.
    image.GetEffectiveRotation(angle, flipV, flipH);
    const QTransform matrix =
        ImageLayerMatrix(float(image.x), float(image.y), w, h, image.scaleX, image.scaleY,
                         image.rotation != 0, DegreesFromHundredths(angle));
    bool invertible = false;
    const QTransform back = matrix.inverted(&invertible);
    // For example a zero scale makes the matrix singular, and such a layer covers nothing.
    if (!invertible)
        return std::nullopt;
    // Picture pixel i covers i - 0.5 .. i + 0.5 of the picture's plane.
    const QPointF p = back.map(QPointF(doc));
    // Rounding to the nearest centre: 2.4 gives pixel 2, 2.5 gives 3, -0.5 gives 0, and -0.6 gives
    // -1, which is rejected.
    const double i = std::floor(p.x() + 0.5);
    const double j = std::floor(p.y() + 0.5);
    if (!(i >= 0 && i < w && j >= 0 && j < h))
        return std::nullopt;
    // The picture is drawn mirrored; the stored pixel lies mirrored back.
    const int column = flipH ? w - 1 - int(i) : int(i);
    const int row = flipV ? h - 1 - int(j) : int(j);
    return QPoint(column, row);
}

CPixelReadout ReadPixel(const CKLayerList& list, QPoint doc, const PictureLookup& lookup) {
    CPixelReadout result;
    result.doc = doc;
    if (list.layers.empty())
        return result;
    const auto canvas = list.Canvas();
    const bool onCanvas = QRect(QPoint(0, 0), list.GetCanvasSize()).contains(doc);
    Colour composite = canvas ? FromArgb(canvas->color) : Colour{};
    // Off the canvas the composite is never reported, although layers are still read out.
    bool compositeKnown = onCanvas;
    std::vector<CLayerReadout> backToFront;
    // Index 0 is the canvas, read out after the loop. Hidden layers are not reported at all.
    for (int i = 1; i < list.Count(); ++i) {
        const CKLayer& layer = *list.layers[i];
        if (layer.hidden)
            continue;
        LayerPixel pixel = ReadLayer(layer, doc, lookup);
        pixel.readout.index = i;
        pixel.readout.name = layer.GetDisplayName();
        if (pixel.readout.colour)
            composite = Over(FromArgb(*pixel.readout.colour, pixel.opacity), composite);
        else if (pixel.readout.inside)
            compositeKnown = false;
        backToFront.push_back(std::move(pixel.readout));
    }
    // Reversed so that the frontmost layer comes first.
    result.layers.assign(backToFront.rbegin(), backToFront.rend());
    CLayerReadout back;
    back.name = canvas ? canvas->GetDisplayName() : QString();
    back.inside = onCanvas;
    back.source = doc;
    if (onCanvas && canvas)
        back.colour = canvas->color;
    result.layers.push_back(back);
    if (compositeKnown)
        result.composite = ToArgb(composite);
    return result;
}

QString ColourText(QRgb argb) {
    // toUpper runs while %4..%7 are still placeholders, so only the hex digits are changed; the
    // decimal values fill in afterwards.
    return QStringLiteral("#%1%2%3  RGBA(%4, %5, %6, %7)")
        .arg(qRed(argb), 2, 16, QLatin1Char('0'))
        .arg(qGreen(argb), 2, 16, QLatin1Char('0'))
        .arg(qBlue(argb), 2, 16, QLatin1Char('0'))
        .toUpper()
        .arg(qRed(argb))
        .arg(qGreen(argb))
        .arg(qBlue(argb))
        .arg(qAlpha(argb));
}
