#pragma once

#include <QPoint>
#include <QRgb>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class CKLayerI;
class CKLayerList;
class QImage;

// What one visible layer holds at a canvas pixel.
struct CLayerReadout {
    int index = 0; // in the layer list; 0 is the canvas
    QString name;
    // The layer covers the canvas pixel.
    bool inside = false;
    // The pixel of the layer's own picture under the canvas pixel, counted in
    // the picture as stored (before its flips, turn and scale); for the canvas
    // and fill layers the offset from their top-left corner.
    QPoint source;
    // The colour the layer shows there (straight ARGB, a negative inverted,
    // before its opacity); none outside, or while its picture is not in memory.
    std::optional<QRgb> colour;
};

// A canvas pixel read out: every visible layer from the front back to the
// canvas, and the composite's colour there (none off the canvas, or when a
// picture that covers the pixel is not in memory).
struct CPixelReadout {
    QPoint doc;
    std::vector<CLayerReadout> layers;
    std::optional<QRgb> composite;
};

// The decoded picture of an image layer if it is at hand, else null. The
// readout never decodes: it runs at every pointer move.
using PictureLookup = std::function<const QImage*(const CKLayerI&)>;

// The pixel of an image layer's picture (as stored) under the centre of the
// canvas pixel doc, the layer's scale, turn and flips taken into account, as
// the compositor places it; none when the layer does not cover it.
std::optional<QPoint> SourcePixelAt(const CKLayerI& layer, QPoint doc);

CPixelReadout ReadPixel(const CKLayerList& list, QPoint doc, const PictureLookup& lookup);

// "#RRGGBB  RGBA(r, g, b, a)", as the status bar and the 情報 pane show a colour.
QString ColourText(QRgb argb);
