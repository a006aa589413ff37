#include "imaging/PictureWorkers.h"

#include "imaging/Platform.h"

#include <QSemaphore>
#include <QThread>

#include <algorithm>

// Ends with the program, after the work under way.
QThreadPool& PictureWorkers() {
    static QThreadPool workers;
    static const bool sized = [] {
        const int cores = std::max(1, QThread::idealThreadCount());
        workers.setMaxThreadCount(cores);
        // A job on every core, and as many threads again for the pieces of
        // the interface thread's painting.
        QThreadPool* qtPool = QThreadPool::globalInstance();
        qtPool->setMaxThreadCount(std::max(qtPool->maxThreadCount(), 2 * cores));
        return true;
    }();
    Q_UNUSED(sized);
    return workers;
}

void LowerWorkerPriority() {
    thread_local bool lowered = false;
    if (!lowered)
        os::LowerThreadPriority();
    lowered = true;
}

void RunWithQtLoopsWhole(const std::function<void()>& work) {
    QThreadPool* qtPool = QThreadPool::globalInstance();
    if (qtPool->contains(QThread::currentThread())) {
        work();
        return;
    }
    QSemaphore done;
    qtPool->start([&] {
        LowerWorkerPriority();
        work();
        done.release();
    });
    done.acquire();
}

void ReleaseOnWorker(std::vector<QImage> pictures) {
    if (pictures.empty())
        return;
    constexpr int beforeEverything = 100;
    PictureWorkers().start([pictures = std::move(pictures)]() mutable { pictures.clear(); },
                           beforeEverything);
}
