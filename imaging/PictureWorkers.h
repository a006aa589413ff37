#pragma once

#include <QFuture>
#include <QImage>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <vector>

// The queue of work that decodes pictures and makes scaled copies away from
// the interface thread: one job at a time per core, each a little below the
// interface thread's priority, so that input is answered at once while they
// work.
QThreadPool& PictureWorkers();

// Lowers the calling thread's priority below the interface thread's, once per
// thread.
void LowerWorkerPriority();

// Runs work, a little below the interface thread's priority, on a thread of
// Qt's global pool and waits for it. Qt splits its pixel loops (scaling,
// converting, and the interface thread's painting too) into pieces on that
// pool unless they run on one of its threads. A worker's pieces would queue
// with the painting's and hold a repaint up for a tenth of a second; run
// there, the worker's loops stay whole, and the pool keeps threads free for
// the painting's pieces.
void RunWithQtLoopsWhole(const std::function<void()>& work);

// Queues work for a picture worker. The future gives its result once it ran,
// or no result when it was cancelled before it started. Higher priorities
// start first; among equal ones, the earlier queued. The work runs on
// another thread: it may use only what it holds itself.
template <class T> QFuture<T> RunOnPictureWorker(std::function<T()> work, int priority = 0) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    PictureWorkers().start(
        [promise, work = std::move(work)] {
            if (!promise->isCanceled())
                RunWithQtLoopsWhole([&] { promise->addResult(work()); });
            promise->finish();
        },
        priority);
    return future;
}

// The result of a finished future, or a default value when it has none.
template <class T> T ResultOf(const QFuture<T>& future) {
    return future.isFinished() && future.resultCount() > 0 ? future.result() : T{};
}

// Lets go of pictures on a picture worker, before any other queued work:
// giving the memory of large pictures back to the system takes milliseconds
// that the interface thread cannot spare in a repaint.
void ReleaseOnWorker(std::vector<QImage> pictures);
