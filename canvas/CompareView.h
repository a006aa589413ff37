#pragma once

#include "compare/DiffPictures.h"
#include "compare/ImageDiff.h"
#include "model/KLayerList.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class CApplyEffectCache;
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

// The pictures of one view over one area of the canvas: both sides and, for
// the difference and tint views, the picture made of them. scale is picture
// pixels per canvas pixel (at most 1: the canvas enlarges them itself).
struct CCompareFrame {
    QRect area;
    float scale = 1;
    QImage a;
    QImage b;
    QImage shown; // null for the views that show the sides themselves
};

// Keeps what the views last drew, so that a repaint only draws the pictures
// again: the sides are made afresh only when the document, the compared layer
// or the area changes, the view's picture also when its options change, and
// the count of the whole canvas only when the document, the layer or the
// count's options change. The document is never changed.
class CCompareCache {
public:
    using CacheManPtr = std::shared_ptr<CCacheMan>;
    using EffectCachePtr = std::shared_ptr<CApplyEffectCache>;

    // The document changed: everything is made afresh.
    void Invalidate() { ++generation; }

    const CCompareFrame& Frame(const CKLayerList& list, int index, const QRect& area, float scale,
                               const CCompareOptions& options, CacheManPtr cacheMan,
                               EffectCachePtr effectCache);

    // The count over the whole canvas at full size; empty when it cannot be
    // made. made says whether it was made now rather than kept.
    const std::optional<CDiffResult>& Count(const CKLayerList& list, int index,
                                            const CCompareOptions& options, CacheManPtr cacheMan,
                                            EffectCachePtr effectCache, bool* made = nullptr);
    // Whether Count would give what it has without making it again.
    bool HasCount(const CKLayerList& list, int index, const CCompareOptions& options) const;

    // How many times the sides were drawn: repaints must not draw them.
    int SidesMade() const { return sidesMade; }

private:
    struct SidesKey {
        int generation = -1;
        const void* list = nullptr;
        int index = -1;
        QRect area;
        float scale = 0;
        bool operator==(const SidesKey&) const = default;
    };
    struct ShownKey {
        CompareMode mode = CompareMode::Off;
        DifferenceStyle style = DifferenceStyle::Highlight;
        TintPair tint = TintPair::RedCyan;
        double threshold = -1;
        bool ignoreAntialiasing = false;
        bool operator==(const ShownKey&) const = default;
    };
    struct CountKey {
        int generation = -1;
        const void* list = nullptr;
        int index = -1;
        double threshold = -1;
        bool ignoreAntialiasing = false;
        bool operator==(const CountKey&) const = default;
    };
    static ShownKey ShownKeyOf(const CCompareOptions& options);
    CountKey CountKeyOf(const CKLayerList& list, int index, const CCompareOptions& options) const;

    int generation = 0;
    int sidesMade = 0;
    SidesKey sidesKey;
    std::optional<ShownKey> shownKey;
    CCompareFrame frame;
    CountKey countKey;
    std::optional<CDiffResult> count;
};

// The picture a view made of two sides (the difference or the tint), or null
// for the views that show the sides as they are.
QImage ComposeCompareView(const QImage& a, const QImage& b, const CCompareOptions& options);

// The status bar's text for a count: how many pixels differ, their share of
// the compared area and the largest difference.
QString CompareStatusText(const CDiffResult& result);
