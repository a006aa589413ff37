#include "imaging/PictureWorkers.h"

#include "imaging/Platform.h"

#include <QThread>

#include <algorithm>

// Ends with the program, after the work under way.
QThreadPool& PictureWorkers() {
    static QThreadPool workers;
    static const bool sized = [] {
        workers.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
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

void ReleaseOnWorker(std::vector<QImage> pictures) {
    if (pictures.empty())
        return;
    constexpr int beforeEverything = 100;
    PictureWorkers().start([pictures = std::move(pictures)]() mutable { pictures.clear(); },
                           beforeEverything);
}
