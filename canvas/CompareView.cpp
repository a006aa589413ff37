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

const CCompareFrame& CCompareCache::Frame(const CKLayerList& list, int index, const QRect& area,
                                          float scale, const CCompareOptions& options,
                                          CacheManPtr cacheMan, EffectCachePtr effectCache) {
    const SidesKey key{generation, &list, index, area, scale};
    if (key != sidesKey) {
        frame = CCompareFrame{};
        frame.area = area;
        frame.scale = scale;
        frame.a = RenderCompareSource(list, index, CompareSide::WithLayer, area, scale, cacheMan,
                                      effectCache);
        frame.b = RenderCompareSource(list, index, CompareSide::Behind, area, scale, cacheMan,
                                      effectCache);
        sidesKey = key;
        shownKey.reset();
        ++sidesMade;
    }
    const ShownKey shown = ShownKeyOf(options);
    if (shownKey != shown) {
        frame.shown = ComposeCompareView(frame.a, frame.b, options);
        shownKey = shown;
    }
    return frame;
}

CCompareCache::CountKey CCompareCache::CountKeyOf(const CKLayerList& list, int index,
                                                  const CCompareOptions& options) const {
    return {generation, &list, index, options.threshold, options.ignoreAntialiasing};
}

bool CCompareCache::HasCount(const CKLayerList& list, int index,
                             const CCompareOptions& options) const {
    return countKey == CountKeyOf(list, index, options);
}

const std::optional<CDiffResult>& CCompareCache::Count(const CKLayerList& list, int index,
                                                       const CCompareOptions& options,
                                                       CacheManPtr cacheMan,
                                                       EffectCachePtr effectCache, bool* made) {
    const CountKey key = CountKeyOf(list, index, options);
    if (made)
        *made = key != countKey;
    if (key == countKey)
        return count;
    countKey = key;
    count.reset();
    const QRect canvas(QPoint(0, 0), list.GetCanvasSize());
    const QImage b =
        RenderCompareSource(list, index, CompareSide::Behind, canvas, 1, cacheMan, effectCache);
    const QImage a =
        RenderCompareSource(list, index, CompareSide::WithLayer, canvas, 1, cacheMan, effectCache);
    if (a.isNull() || b.isNull())
        return count;
    const CDiffResult result = DiffImages(b, a, options.DiffOptions());
    if (!result.size.isEmpty())
        count = result;
    return count;
}

QString CompareStatusText(const CDiffResult& result) {
    const QLocale numbers(QLocale::English);
    return QCoreApplication::translate("CompareView", "差分 %1 ピクセル (%2 %)  最大の差 %3")
        .arg(numbers.toString(result.differing))
        .arg(result.Percentage(), 0, 'f', 2)
        .arg(result.largest, 0, 'f', 3);
}
