#pragma once

#include "render/ImageResizeCache.h"
#include "render/ScreenCompositor.h"

#include <QFuture>
#include <QImage>
#include <QObject>

#include <memory>
#include <vector>

template <class T> class QFutureWatcher;

// Resize-cache pictures made on the picture workers, so that a repaint never
// waits for a zoom level that is not built yet: the repaint asks for the
// pictures it lacks and shows what it has meanwhile, and each picture goes
// into the resize cache once it is made, with a signal to repaint; how much
// of it is opaque is worked out beside it and noted in opaque. The
// workers are handed copies of the pictures and the values they need, never
// a layer or a layer list. Work that a repaint no longer asked for (the zoom
// went back, the layer is gone or changed) is cancelled at the end of that
// repaint, and all of it when the cache is cleared or this goes.
class CBackgroundLevels : public QObject {
    Q_OBJECT

public:
    // A repaint makes pictures at once while their sources add up to no more
    // than this many pixels, quick enough not to be noticed.
    static constexpr qint64 pixelsAtOnce = 2'000'000;

    CBackgroundLevels(CImageResizeCache& cache, COpaqueAreas& opaque);
    ~CBackgroundLevels() override;
    CBackgroundLevels(const CBackgroundLevels&) = delete;
    CBackgroundLevels& operator=(const CBackgroundLevels&) = delete;

    // Has the resize-cache picture of layer at zoom made from the layer's
    // stored picture, unless it is under way already; the work starts at the
    // end of the pass, so that the workers leave the cores to the repaint.
    void Request(const std::shared_ptr<const CKLayerI>& layer, float zoom, const QImage& stored);
    // Whether the picture of layer at zoom is under way; this pass then asks
    // for it again, so that it goes on without its stored picture at hand.
    bool Ask(const CKLayerI& layer, float zoom);
    bool IsPending(const CKLayerI& layer, float zoom) const;
    int PendingCount() const { return int(jobs.size()); }

    void BeginPass();
    // Cancels the work this pass did not ask for and starts what it asked
    // for anew.
    void EndPass();
    void CancelAll();

Q_SIGNALS:
    // A picture went into the resize cache.
    void levelBuilt();

private:
    // What a worker is to make a picture from, let go of as soon as the work
    // is cancelled, also while it still waits for a worker.
    struct Work;
    struct Level {
        QImage picture;
        QSize opaque;
    };
    struct Job {
        std::shared_ptr<const CKLayerI> layer;
        float zoom = 1;
        std::shared_ptr<Work> work;
        QFuture<Level> picture;
        QFutureWatcher<Level>* watcher = nullptr;
        bool asked = true;
        bool started = false;
    };
    using JobPtr = std::shared_ptr<Job>;

    void Start(const JobPtr& job);
    void Arrived(const JobPtr& job);
    static void Cancel(Job& job);

    CImageResizeCache& cache;
    COpaqueAreas& opaque;
    std::vector<JobPtr> jobs;
};
