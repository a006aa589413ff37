/*
 * Counts a layer's differing pixels on a picture worker and keeps the last count. Request builds a
 * Key from both side lists, the cache manager and the options, and compares it with the counted
 * and the pending keys. It starts new work only when neither matches. Arrived accepts a result
 * only while its request number is still current, and Cancel moves that number on, so a dropped
 * count that finishes later is ignored.
 */
#include "canvas/CompareCounter.h"

#include "canvas/CompareView.h"
#include "compare/CompareCount.h"
#include "compare/CompareSources.h"
#include "imaging/PictureWorkers.h"

#include <QFutureWatcher>

namespace {

// Below the zoom levels the canvas waits for: what is shown comes first.
constexpr int countPriority = -1;

} // namespace

CCompareCounter::~CCompareCounter() {
    Cancel();
}

// Layers match by value through SameLayers, so rebuilt lists holding equal layers still match.
bool CCompareCounter::Key::Matches(const Key& other) const {
    return cacheMan.lock() == other.cacheMan.lock() && threshold == other.threshold &&
           ignoreAntialiasing == other.ignoreAntialiasing &&
           SameLayers(*withLayer, *other.withLayer) && SameLayers(*behind, *other.behind);
}

bool CCompareCounter::Request(const CKLayerList& list, int index, const CDiffOptions& options,
                              CCacheMan& cacheMan) {
    const LayerListPtr withLayer = CompareSourceList(list, index, CompareSide::WithLayer);
    const LayerListPtr behind = CompareSourceList(list, index, CompareSide::Behind);
    if (!withLayer || !behind) {
        Cancel();
        state = State::Failed;
        return true;
    }
    const Key key{withLayer, behind, list.cacheMan, options.threshold, options.ignoreAntialiasing};
    // The kept count serves, so any count under way for other inputs is dropped.
    if (countedKey && countedKey->Matches(key)) {
        if (pendingKey)
            Cancel();
        state = result ? State::Counted : State::Failed;
        return true;
    }
    if (pendingKey && pendingKey->Matches(key))
        return true;
    Cancel();
    state = State::Counting;
    CountWorkState taken = CountWorkState::Ready;
    std::optional<CCompareCountWork> work = TakeCountWork(list, index, options, cacheMan, taken);
    // Nothing is pending after a wait, so the next Request starts the work again.
    if (taken == CountWorkState::Wait)
        return false;
    if (!work) {
        state = State::Failed;
        return true;
    }
    pendingKey = key;
    cancelPending = work->cancelled;
    const int thisRequest = ++request;
    ++started;
    pending = RunOnPictureWorker<std::optional<CDiffResult>>(
        [work = std::move(*work)] { return CountDifferences(work); }, countPriority);
    auto* watcher = new QFutureWatcher<std::optional<CDiffResult>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, thisRequest] {
        Arrived(thisRequest, watcher->future());
        watcher->deleteLater();
    });
    watcher->setFuture(pending);
    return true;
}

void CCompareCounter::Arrived(int thisRequest, const QFuture<std::optional<CDiffResult>>& future) {
    if (thisRequest != request || !pendingKey)
        return; // a newer request took its place
    countedKey = std::move(pendingKey);
    // Moving from an optional leaves it engaged, hence the reset.
    pendingKey.reset();
    cancelPending.reset();
    result = ResultOf(future);
    state = result ? State::Counted : State::Failed;
    Q_EMIT changed();
}

void CCompareCounter::Cancel() {
    if (cancelPending)
        cancelPending->store(true);
    cancelPending.reset();
    if (pendingKey)
        pending.cancel();
    pendingKey.reset();
    // Any watcher yet to finish now finds a stale number in Arrived; the kept count and its result
    // stay.
    ++request;
    if (state == State::Counting)
        state = State::Idle;
}
