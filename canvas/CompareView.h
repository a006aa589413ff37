#pragma once

#include "compare/DiffPictures.h"
#include "compare/ImageDiff.h"
#include "model/KLayerList.h"
#include "render/CheckerPattern.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CCacheMan;

// What the canvas shows in place of the composite: the project itself, or one
// of the views that set the selected layer's two sides against each other
// (A, the layer over what lies behind it; B, what lies behind it alone).
enum class CompareMode { Off, Difference, Blink, Swipe, Tint };

// How the difference view paints: the differing pixels in a highlight colour
// over a grey B, or the difference of every channel amplified.
enum class DifferenceStyle { Highlight, Amplified };

struct CCompareOptions {
    CompareMode mode = CompareMode::Off;
    DifferenceStyle style = DifferenceStyle::Highlight;
    TintPair tint = TintPair::RedCyan;
    double threshold = 0.1; // 0 to 1, as the difference count takes it
    bool ignoreAntialiasing = false;
    bool horizontalDivider = false; // the swipe's divider runs across
    int blinkInterval = 500;        // ms, 100 to 2000

    CDiffOptions DiffOptions() const;
};

// Where the canvas draws the sides: the part of the window its back buffer
// shows, at the canvas's zoom and scroll position, over its checkerboard.
// The sides are drawn as the canvas draws the project, from the zoom levels
// its caches keep.
struct CCompareSurface {
    QSize size;
    QImage::Format format = QImage::Format_RGB32;
    float zoom = 1;
    QPoint scroll;
    int margin = 0;
    bool seeThrough = false;
    CCheckerPatternColors pattern;
    // The part of the surface the canvas covers: the views' pictures lie
    // there, the checkerboard around it stays as it is.
    QRect canvasPart;
    bool operator==(const CCompareSurface&) const = default;
};

// The pictures of one view on the surface: both sides and, for the
// difference and tint views, the picture made of them over the canvas part.
struct CCompareFrame {
    QImage a;
    QImage b;
    QImage shown; // null for the views that show the sides themselves
    QPoint shownAt;
    bool complete = true; // every picture drawn from its own zoom level
};

// Draws sides (lists of layers) into pictures of the surface's size, in one
// pass of the canvas's caches; true when every picture was drawn from its
// own zoom level rather than something standing in for it.
struct CCompareSideJob {
    const CKLayerList& source;
    QImage& picture;
};
using CompareSideDrawer = std::function<bool(const std::vector<CCompareSideJob>& jobs)>;

// Keeps what the views last drew, so that a repaint only draws the pictures
// again: a side is drawn afresh only when its layers, the surface or the
// pictures it stood in for change, the view's picture also when its options
// change. The document is never changed.
class CCompareCache {
public:
    // The frame of the layer at index; picturesArrived says that pictures
    // or zoom levels came in since the last frame, so that a side drawn with
    // something standing in is drawn again.
    const CCompareFrame& Frame(const CKLayerList& list, int index, const CCompareSurface& surface,
                               const CCompareOptions& options, bool picturesArrived,
                               const CompareSideDrawer& draw);

    // How many frames drew a side: repaints must not draw them.
    int SidesMade() const { return sidesMade; }

private:
    struct Side {
        LayerListPtr source; // the layers it was drawn from
        bool complete = false;
    };
    struct ShownKey {
        CompareMode mode = CompareMode::Off;
        DifferenceStyle style = DifferenceStyle::Highlight;
        TintPair tint = TintPair::RedCyan;
        double threshold = -1;
        bool ignoreAntialiasing = false;
        bool operator==(const ShownKey&) const = default;
    };
    struct Sides {
        std::optional<CCompareSurface> surface;
        std::weak_ptr<CCacheMan> cacheMan;
        Side a;
        Side b;
    };
    static ShownKey ShownKeyOf(const CCompareOptions& options);
    bool Keeps(const Side& side, const LayerListPtr& source, bool picturesArrived) const;
    void Compose(const CCompareSurface& surface, const CCompareOptions& options);

    int sidesMade = 0;
    Sides sides;
    std::optional<ShownKey> shownKey;
    CCompareFrame frame;
};

// Do two lists draw the same: the same layers with the same values, in the
// same order?
bool SameLayers(const CKLayerList& a, const CKLayerList& b);

// The picture a view made of two sides (the difference or the tint), or null
// for the views that show the sides as they are.
QImage ComposeCompareView(const QImage& a, const QImage& b, const CCompareOptions& options);

// The status bar's text for a count: how many pixels differ, their share of
// the compared area and the largest difference.
QString CompareStatusText(const CDiffResult& result);
