#include "canvas/CompareView.h"

#include "compare/CompareSources.h"

#include <QCoreApplication>
#include <QLocale>

CDiffOptions CCompareOptions::DiffOptions() const {
    CDiffOptions diff;
    diff.threshold = threshold;
    diff.ignoreAntialiasing = ignoreAntialiasing;
    return diff;
}

// Off, Blink and Swipe reach the default case and give null, as do null sides.
QImage ComposeCompareView(const QImage& a, const QImage& b, const CCompareOptions& options) {
    if (a.isNull() || b.isNull())
        return {};
    switch (options.mode) {
    case CompareMode::Difference:
        if (options.style == DifferenceStyle::Amplified)
            return AmplifiedDifference(a, b);
        else {
            QImage highlight;
            // B is the grey base; the highlight marks where A departs from it.
            HighlightDifferences(b, a, options.DiffOptions(), highlight);
            return highlight;
        }
    case CompareMode::Tint:
        return TintComposition(a, b, options.tint);
    default:
        return {};
    }
}

// Only the options that change the composed picture go into the key. Changing the threshold under
// the amplified style leaves the key equal, so nothing is composed again.
CCompareCache::ShownKey CCompareCache::ShownKeyOf(const CCompareOptions& options) {
    ShownKey key{options.mode};
    if (options.mode == CompareMode::Difference) {
        key.style = options.style;
        if (options.style == DifferenceStyle::Highlight) {
            key.threshold = options.threshold;
            key.ignoreAntialiasing = options.ignoreAntialiasing;
        }
    } else if (options.mode == CompareMode::Tint) {
        key.tint = options.tint;
    }
    return key;
}

// Order counts: swapping two differing layers makes the lists differ.
bool SameLayers(const CKLayerList& a, const CKLayerList& b) {
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        if (!a.layers[i]->Equals(*b.layers[i]))
            return false;
    }
    return true;
}

bool CCompareCache::Keeps(const Side& side, const LayerListPtr& source,
                          bool picturesArrived) const {
    // A side is kept while its layers still match, unless pictures arrived and it was drawn with
    // something standing in.
    return side.source && SameLayers(*side.source, *source) && !(picturesArrived && !side.complete);
}

const CCompareFrame& CCompareCache::Frame(const CKLayerList& list, int index,
                                          const CCompareSurface& surface,
                                          const CCompareOptions& options, bool picturesArrived,
                                          const CompareSideDrawer& draw) {
    const LayerListPtr withLayer = CompareSourceList(list, index, CompareSide::WithLayer);
    const LayerListPtr behind = CompareSourceList(list, index, CompareSide::Behind);
    // Dropping both kept sides makes the next valid call draw both afresh.
    if (!withLayer || !behind) {
        sides = {};
        frame = CCompareFrame{};
        return frame;
    }
    // The new Sides have no sources, so both sides are drawn below.
    if (sides.surface != surface || sides.cacheMan.lock() != list.cacheMan)
        sides = Sides{surface, list.cacheMan, {}, {}};
    std::vector<CCompareSideJob> jobs;
    if (!Keeps(sides.a, withLayer, picturesArrived)) {
        sides.a.source = withLayer;
        jobs.push_back({*withLayer, frame.a});
    }
    if (!Keeps(sides.b, behind, picturesArrived)) {
        sides.b.source = behind;
        jobs.push_back({*behind, frame.b});
    }
    // One pass asks for the zoom levels of both sides: a side still waiting
    // for its own is drawn again with the other, so that they go on.
    if (jobs.size() == 1 && !(sides.a.complete && sides.b.complete)) {
        // The side of the one job is found by the address of its picture.
        const bool aDrawn = &jobs.front().picture == &frame.a;
        (aDrawn ? sides.b : sides.a).source = aDrawn ? behind : withLayer;
        jobs.push_back(aDrawn ? CCompareSideJob{*behind, frame.b}
                              : CCompareSideJob{*withLayer, frame.a});
    }
    if (!jobs.empty()) {
        for (const CCompareSideJob& job : jobs)
            job.picture = QImage(surface.size, surface.format);
        // The drawer's single flag marks every side drawn in this pass.
        const bool complete = draw(jobs);
        for (const CCompareSideJob& job : jobs)
            (&job.picture == &frame.a ? sides.a : sides.b).complete = complete;
        // New sides force Compose below even when the options are unchanged.
        shownKey.reset();
        ++sidesMade;
    }
    frame.complete = sides.a.complete && sides.b.complete;
    const ShownKey shown = ShownKeyOf(options);
    if (shownKey != shown) {
        Compose(surface, options);
        shownKey = shown;
    }
    return frame;
}

// The view's picture covers only the canvas: the checkerboard around it is
// the same on both sides and stays as it is.
void CCompareCache::Compose(const CCompareSurface& surface, const CCompareOptions& options) {
    // Clipped to the picture, so a canvas part reaching past the surface composes only what lies
    // on it.
    const QRect part = surface.canvasPart & frame.a.rect();
    frame.shownAt = part.topLeft();
    const bool composed =
        options.mode == CompareMode::Difference || options.mode == CompareMode::Tint;
    if (!composed || part.isEmpty()) {
        frame.shown = QImage();
        return;
    }
    // Whole, the sides are handed over as they are, their pixels shared.
    const auto within = [&](const QImage& side) {
        return part == side.rect() ? side : side.copy(part);
    };
    frame.shown = ComposeCompareView(within(frame.a), within(frame.b), options);
}

QString CompareStatusText(const CDiffResult& result) {
    // The English locale groups the count the same on every system, 1234567 as 1,234,567; the
    // share takes two decimals and the largest difference three.
    const QLocale numbers(QLocale::English);
    return QCoreApplication::translate("CompareView", "差分 %1 ピクセル (%2 %)  最大の差 %3")
        .arg(numbers.toString(result.differing))
        .arg(result.Percentage(), 0, 'f', 2)
        .arg(result.largest, 0, 'f', 3);
}
