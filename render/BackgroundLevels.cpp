/*
 * Builds resize-cache pictures on worker threads across repaint passes. Request queues a Job that
 * holds copies of the layer's values in a mutex-guarded Work, Ask marks the jobs a pass still
 * wants, and EndPass cancels the unasked jobs and starts the rest. Start runs Work::Make on a
 * picture worker and watches the future. Arrived then runs on this object's thread: it drops the
 * job from jobs and, unless the job was cancelled, notes the opaque extent, inserts the picture
 * into the cache and emits levelBuilt. Cancel empties the Work so that a task not yet run makes
 * nothing, and cuts the watcher so that Arrived never hears of the job.
 */
#include "render/BackgroundLevels.h"

#include "imaging/PictureWorkers.h"
#include "model/KLayerI.h"
#include "render/ApplyEffectCache.h"

#include <QFutureWatcher>

#include <algorithm>
#include <mutex>
#include <optional>

namespace {

// Everything a worker needs to make one picture, copied off the layer.
struct LevelWork {
    QImage stored;
    bool negative = false;
    bool flipVertical = false;
    bool flipHorizontal = false;
    float zoom = 1;
    ResizeLook look;

    // Effects are applied only when one is set; otherwise the stored picture is resized as it is.
    QImage Make() const {
        const QImage from = negative || flipVertical || flipHorizontal
                                ? MakeEffectVariant(stored, negative, flipVertical, flipHorizontal)
                                : stored;
        return MakeResizedPicture(from, zoom, look);
    }
};

} // namespace

struct CBackgroundLevels::Work {
    std::mutex mutex;
    std::optional<LevelWork> levelWork;

    // The worker's part: takes the work out, unless it was let go of.
    Level Make() {
        // Swapping under the lock empties levelWork, so the copied picture lives only in this
        // call, and a LetGo that comes later finds nothing to drop.
        std::optional<LevelWork> taken;
        {
            const std::lock_guard lock(mutex);
            taken.swap(levelWork);
        }
        // The work was let go of before a worker reached it; the job was cancelled and its watcher
        // cut, so this empty Level is never inserted.
        if (!taken)
            return {};
        Level level{taken->Make(), {}};
        level.opaque = OpaqueExtent(level.picture);
        return level;
    }
    void LetGo() {
        const std::lock_guard lock(mutex);
        levelWork.reset();
    }
};

CBackgroundLevels::CBackgroundLevels(CImageResizeCache& cache, COpaqueAreas& opaque)
    : cache(cache), opaque(opaque) {}

CBackgroundLevels::~CBackgroundLevels() {
    CancelAll();
}

bool CBackgroundLevels::Ask(const CKLayerI& layer, float zoom) {
    const CIRCItem match;
    for (const JobPtr& job : jobs) {
        // Matching uses the cache's rule, so a job for another layer with the same look and the
        // same effective scale also counts as this request.
        if (match.Compare(*job->layer, job->zoom, layer, zoom)) {
            job->asked = true;
            return true;
        }
    }
    return false;
}

bool CBackgroundLevels::IsPending(const CKLayerI& layer, float zoom) const {
    const CIRCItem match;
    return std::any_of(jobs.begin(), jobs.end(), [&](const JobPtr& job) {
        return match.Compare(*job->layer, job->zoom, layer, zoom);
    });
}

void CBackgroundLevels::Request(const std::shared_ptr<const CKLayerI>& layer, float zoom,
                                const QImage& stored) {
    if (Ask(*layer, zoom))
        return;
    // The flips start false and are filled in by EffectiveFlips; the negative is taken straight
    // off the layer.
    LevelWork work{stored, layer->negative, false, false, zoom, LayerLook(*layer)};
    EffectiveFlips(*layer, work.flipVertical, work.flipHorizontal);
    // A new Job counts as asked by default, so the EndPass of the pass that requested it keeps it
    // and starts it.
    auto job = std::make_shared<Job>();
    job->layer = layer;
    job->zoom = zoom;
    job->work = std::make_shared<Work>();
    job->work->levelWork = std::move(work);
    jobs.push_back(job);
}

void CBackgroundLevels::Start(const JobPtr& job) {
    job->started = true;
    // Only the Work is captured, never the job or the layer, so the worker sees the copies alone.
    job->picture = RunOnPictureWorker<Level>([work = job->work] { return work->Make(); });
    job->watcher = new QFutureWatcher<Level>(this);
    // With this as context, Arrived runs on this object's thread, and disconnecting the watcher is
    // enough to silence it.
    connect(job->watcher, &QFutureWatcherBase::finished, this, [this, job] { Arrived(job); });
    job->watcher->setFuture(job->picture);
}

void CBackgroundLevels::Arrived(const JobPtr& job) {
    // deleteLater is used because this runs inside the watcher's own finished signal.
    job->watcher->deleteLater();
    job->watcher = nullptr;
    const auto found = std::find(jobs.begin(), jobs.end(), job);
    // A job that is no longer listed was cancelled or cleared, so its result is dropped.
    if (found == jobs.end())
        return;
    jobs.erase(found);
    if (job->picture.isCanceled() || job->picture.resultCount() == 0)
        return;
    const Level level = job->picture.result();
    opaque.Note(level.picture, level.opaque);
    cache.Insert(job->layer, job->zoom, level.picture);
    Q_EMIT levelBuilt();
}

void CBackgroundLevels::BeginPass() {
    for (const JobPtr& job : jobs)
        job->asked = false;
}

void CBackgroundLevels::EndPass() {
    // Jobs not asked for since BeginPass are cancelled and removed; the others stay, whether
    // started or not.
    std::erase_if(jobs, [](const JobPtr& job) {
        if (job->asked)
            return false;
        Cancel(*job);
        return true;
    });
    // Only now, so that the workers leave the cores to the repaint that asked.
    for (const JobPtr& job : jobs) {
        if (!job->started)
            Start(job);
    }
}

void CBackgroundLevels::CancelAll() {
    for (const JobPtr& job : jobs)
        Cancel(*job);
    jobs.clear();
}

// The watcher goes with the job, so nothing is heard of it; a picture being
// made is made to the end and dropped.
void CBackgroundLevels::Cancel(Job& job) {
    // Emptying the Work first means a task still queued returns an empty Level without making
    // anything.
    job.work->LetGo();
    job.picture.cancel();
    if (job.watcher) {
        // Disconnected so that finished never reaches Arrived; the watcher, a child of this, is
        // deleted later.
        job.watcher->disconnect();
        job.watcher->deleteLater();
        job.watcher = nullptr;
    }
}
