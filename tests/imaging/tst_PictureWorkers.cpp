#include "common/TestRegistry.h"

#include "imaging/PictureWorkers.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// Long enough that only a thread stuck behind the others gives up.
constexpr int patienceMs = 20000;

// A smooth scale large enough for Qt to split it into pieces on its pool
// when it is not called on one of the pool's threads.
QSize ScaleSplittable() {
    QImage picture(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    picture.fill(qRgba(40, 80, 120, 255));
    return picture.scaled(800, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).size();
}

// Picture workers held by jobs until let go; each job tells whether it was
// let go before it gave up waiting.
class HeldWorkers {
public:
    explicit HeldWorkers(int count) : count(count) {
        for (int i = 0; i < count; ++i)
            RunOnPictureWorker<bool>([this] { return Hold(); });
    }
    ~HeldWorkers() { LetGo(); }

    bool AllHeld() { return started.tryAcquire(count, patienceMs); }
    // True when every task was still waiting to be let go.
    bool LetGo() {
        if (!letGo) {
            released.release(count);
            letGo = true;
            finished.acquire(count);
        }
        return gaveUp == 0;
    }

private:
    bool Hold() {
        started.release();
        const bool held = released.tryAcquire(1, patienceMs);
        if (!held)
            ++gaveUp;
        finished.release();
        return held;
    }

    const int count;
    QSemaphore started, released, finished;
    std::atomic<int> gaveUp = 0;
    bool letGo = false;
};

} // namespace

// The picture workers beside Qt's own pool, which splits the pixel loops of
// scaling and painting: neither may wait for the other.
class TestPictureWorkers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { PictureWorkers().waitForDone(); }

    // A repaint's loops go on while a picture job runs on every core.
    void interfaceLoopsGoOnWhileEveryWorkerIsBusy() {
        HeldWorkers jobs(PictureWorkers().maxThreadCount());
        QVERIFY(jobs.AllHeld());
        QCOMPARE(ScaleSplittable(), QSize(800, 600));
        QVERIFY2(jobs.LetGo(), "the scale waited for the picture jobs");
    }

    // A picture job runs on a thread of Qt's pool, where Qt keeps its loops
    // whole instead of queueing pieces of them with a repaint's.
    void jobsRunWhereQtLoopsStayWhole() {
        QFuture<bool> onQtThread = RunOnPictureWorker<bool>([] {
            return QThreadPool::globalInstance()->contains(QThread::currentThread()) &&
                   ScaleSplittable() == QSize(800, 600);
        });
        onQtThread.waitForFinished();
        QVERIFY(onQtThread.result());
    }
};

VITRELLE_TEST(TestPictureWorkers);
#include "tst_PictureWorkers.moc"
