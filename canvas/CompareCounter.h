#pragma once

#include "compare/ImageDiff.h"
#include "model/KLayerList.h"

#include <QFuture>
#include <QObject>

#include <atomic>
#include <memory>
#include <optional>

class CCacheMan;

// The status bar's count of a compare view: the differing pixels of the whole
// canvas at full size, made on a picture worker so that the window goes on
// answering meanwhile. A newer request takes the place of an older one, whose
// result is never heard; the last count is kept while nothing it depends on
// (the compared layers, the pictures, the options) changes.
class CCompareCounter : public QObject {
    Q_OBJECT

public:
    enum class State {
        Idle,     // nothing asked for
        Counting, // the count is under way, or waits for a picture's file
        Counted,  // Result() holds it
        Failed,   // the sides could not be drawn
    };

    ~CCompareCounter() override;

    // Asks for the count of the layer at index with options; at once when the
    // kept count serves. False when the pictures' files are still being
    // written: ask again shortly.
    bool Request(const CKLayerList& list, int index, const CDiffOptions& options,
                 CCacheMan& cacheMan);
    // No count is wanted any more: the one under way is dropped.
    void Cancel();

    State Status() const { return state; }
    const std::optional<CDiffResult>& Result() const { return result; }
    // How many counts were started.
    int Started() const { return started; }

Q_SIGNALS:
    // A count arrived, or failed.
    void changed();

private:
    struct Key {
        LayerListPtr withLayer;
        LayerListPtr behind;
        std::weak_ptr<CCacheMan> cacheMan;
        double threshold = 0;
        bool ignoreAntialiasing = false;
        bool Matches(const Key& other) const;
    };
    void Arrived(int request, const QFuture<std::optional<CDiffResult>>& future);

    State state = State::Idle;
    std::optional<Key> pendingKey;
    std::optional<Key> countedKey;
    std::optional<CDiffResult> result;
    QFuture<std::optional<CDiffResult>> pending;
    std::shared_ptr<std::atomic<bool>> cancelPending;
    int request = 0;
    int started = 0;
};
