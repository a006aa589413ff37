#pragma once

#include "model/Geometry.h"

#include <QImage>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <optional>
#include <unordered_map>

class CApplyEffectCache;
class CBackgroundLevels;
class CCacheMan;
class CImageResizeCache;
class CKLayerList;
class CLowResCache;
class CUserPrompt;
struct CCheckerPatternColors;

// The opaque part of the picture from its top-left corner: all of it, all but
// its last row and column (whose pixels a reduction leaves partly covered), or
// nothing. Looks at every pixel; uses only the picture, so any thread may ask.
QSize OpaqueExtent(const QImage& picture);

// How much of each scaled picture is opaque, remembered between repaints so
// that a picture is looked at once.
class COpaqueAreas {
public:
    // OpaqueExtent of the picture, looked at only the first time.
    QSize Of(const QImage& picture);
    // Takes the opaque part of a picture worked out on another thread, so
    // that the repaint that first draws it need not look at its pixels.
    void Note(const QImage& picture, QSize opaque);
    // Forgets the pictures not asked about since the last call.
    void EndPass();

private:
    struct Known {
        QSize opaque;
        bool used = false;
    };
    std::unordered_map<qint64, Known> known;
};

// Where the canvas shows the document: the zoom factor, the scroll position
// (window pixels from the top-left of the scrolled area) and the margin of
// window pixels around the document; see-through, what lies behind the window
// shows wherever no layer is (no checkerboard, no canvas colour).
struct CScreenPlacement {
    float zoom = 1;
    QPoint scroll;
    int margin = 0;
    bool seeThrough = false;
};

// What a repaint of the canvas draws with.
struct CCompositeScene {
    CScreenPlacement placement;
    const CCheckerPatternColors& pattern;
    CCacheMan& cacheMan;
    CApplyEffectCache& effects;
    CImageResizeCache& resizeCache;
    CLowResCache& lowResCache;
    COpaqueAreas& opaque;
    CUserPrompt& prompt; // shows the wait cursor while pictures are made
    bool liveEdit = false;
    bool useLowRes = true;
    int64_t pixelsRealTime = 0;
    // The layer being resized by a handle, turned about the drag-start centre.
    int resizingIndex = -1;
    std::optional<KPointF> dragStartCentre;
    // With these, the repaint never waits for a large picture: pictures still
    // decoding and scaled pictures not made yet are asked for, to be made on
    // other threads, and meanwhile the nearest zoom level made, or the reduced
    // copy standing in for the picture, is drawn scaled in their place.
    CBackgroundLevels* levels = nullptr;
};

// The checkerboard of 16-pixel cells, moving with the scroll position, in the
// part of surface given by where.
void DrawCheckerboard(QImage& surface, const CCheckerPatternColors& pattern, QPoint scroll,
                      const QRegion& where);

// Renders the composite of list into surface, the part of the back buffer the
// window shows: the checkerboard, the canvas colour blended over it (or, seen
// through, transparent pixels in a surface with alpha), and every
// layer that is not hidden, each from its scaled picture or, while the
// document edits the selected layers live, from its full or reduced picture.
// What lies behind an opaque picture or fill is not drawn there, which leaves
// the result as it would be otherwise. The list is only read. True when every
// layer was drawn from its own picture, false when something stood in for one.
bool RenderComposite(QImage& surface, const CKLayerList& list, const CCompositeScene& scene);
