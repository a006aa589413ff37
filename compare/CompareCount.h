#pragma once

#include "compare/ImageDiff.h"
#include "model/KLayerList.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class CCacheMan;

// The count of a comparison over the whole canvas at full size, made away
// from the interface thread. What it needs is taken from the document on the
// interface thread: copies of both sides' layers (holding no cache manager)
// and, for every picture, the decoded picture the cache manager holds or else
// the path of its store file, which the worker decodes itself. The worker
// draws both sides as the compositor draws them and counts as DiffImages
// does, so the result is the one the pictures exported would give.
struct CCompareCountWork {
    struct Picture {
        QString key;
        QImage held;   // the decoded picture, when the cache manager holds it
        QString store; // otherwise its store file
    };

    LayerListPtr behind;
    LayerListPtr withLayer;
    std::vector<Picture> pictures;
    CDiffOptions options;
    // Set when a newer request took this one's place: the worker stops at
    // the next layer.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

// Why the work could not be taken now.
enum class CountWorkState {
    Ready,
    Wait,       // a store file is still being written: ask again shortly
    Impossible, // the layer cannot be compared
};

// Takes what the count of the layer at index needs; never decodes and never
// waits. state says whether work was taken.
std::optional<CCompareCountWork> TakeCountWork(const CKLayerList& list, int index,
                                               const CDiffOptions& options, CCacheMan& cacheMan,
                                               CountWorkState& state);

// Runs on any thread: draws both sides and counts. Nothing when a side cannot
// be drawn or the work was cancelled.
std::optional<CDiffResult> CountDifferences(const CCompareCountWork& work);

// One side of the work drawn over the whole canvas, straight ARGB, as
// RenderListArea draws it at zoom 1; null when it cannot be made or the work
// was cancelled.
QImage DrawCountSide(const CCompareCountWork& work, const CKLayerList& side);
