// The canvas window's speed, measured on the real control in an offscreen
// window with a client area of 1920 × 1080 showing ten 6000 × 4000 pictures.
// Every iteration is one frame: the event that changes the view and the
// synchronous repaint it causes. Each benchmark reports the median, the 95th
// percentile and the slowest frame in milliseconds. Goals:
//   MoveOnePixel        median ≤ 16 ms, p95 ≤ 33 ms
//   ZoomChange          ≤ 16 ms once the resize cache holds the level
//   ScrollStep          ≤ 8 ms
//   LiveResizeLowRes    ≤ 40 ms a frame, with UseLowRes on
//
// Three more measure the stalls of large pictures, each run twice in one
// process: /today makes everything during the repaint (the canvas's and the
// document's background work off), /background as the program runs. The
// longest gap between two turns of the event loop tells how long the window
// did not answer input. Goals for /background:
//   JpegToFirstPaint    first_paint_over_decode ≤ 0.35: a 6000 × 4000 JPEG
//                       added to an empty document until the canvas has
//                       painted it (from a reduced decode), against decoding
//                       that JPEG in the same run; /progressive:1 the same
//                       photo written progressive, whose reduced copy comes
//                       from its first scans
//   ZoomFirstBuild      longest_gap_ms ≤ 50 while the view goes from 100 % to
//                       a level not built yet; exact_ms until the exact level
//                       shows
//   OpenTenPictures     longest_gap_ms ≤ 50 and complete_over_decode ≤ 1.2:
//                       a project of the ten pictures opened until the view
//                       is complete, against decoding their store files on
//                       every core; peak_rss_mb no higher than /today's
//
// Two more measure what the readout and snapping add to a pointer move:
//   PointerReadout      added_ms ≤ 1: a pointer move over the ten pictures with
//                       the readout listened to (status bar and 情報 pane),
//                       against the same move with nothing listening
//   DragSnapping        added_ms ≤ 1: a drag step with snapping on, against
//                       the same step with it off, alternately in one run
//
// Three more measure the compare views on the same ten pictures:
//   CompareRepaint      median ≤ 16 ms: the compared picture dragged one pixel
//                       at a time while a view is shown (view 0 is the
//                       normal canvas, as MoveOnePixel, for comparison)
//   CompareSwitch       longest_gap_ms ≤ 50: from one view to the next until
//                       it has painted; first_paint_ms until its first frame
//   CompareCount        longest_gap_ms ≤ 50: the threshold changed until the
//                       status bar's new count of the whole canvas arrives
#include "bench/BenchFixtures.h"
#include "canvas/OvrelaCtrl.h"
#include "canvas/OvrelaView.h"
#include "document/OvrelaDoc.h"
#include "exchange/LayerCommands.h"
#include "gui/AppSettings.h"
#include "gui/SettingsStore.h"
#include "gui/WidgetPrompt.h"
#include "gui/WindowMessages.h"
#include "imaging/CacheMan.h"
#include "imaging/ImageCodec.h"
#include "model/KLayerI.h"
#include "render/Calibration.h"
#include "render/PixelReadout.h"

#include "imaging/PictureWorkers.h"
#include "imaging/Platform.h"
#include "imaging/Prefetcher.h"

#include <QApplication>
#include <QFile>
#include <QImageWriter>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace {

constexpr QSize client(1920, 1080);
constexpr int pictureCount = 10;
constexpr int pictureWidth = 6000;
constexpr int pictureHeight = 4000;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The frames of one benchmark, reported as counters.
class FrameTimes {
public:
    void Add(benchmark::State& state, Clock::duration frame) {
        times.push_back(Milliseconds(frame));
        state.SetIterationTime(times.back() / 1000);
    }
    void Report(benchmark::State& state) {
        if (times.empty())
            return;
        std::sort(times.begin(), times.end());
        const auto at = [&](double q) { return times[size_t(q * double(times.size() - 1))]; };
        state.counters["median_ms"] = at(0.5);
        state.counters["p95_ms"] = at(0.95);
        state.counters["max_ms"] = times.back();
    }

private:
    std::vector<double> times;
};

// Runs the event loop from the moment action is posted until done holds, and
// measures the longest stretch between two turns of the loop: how long the
// window could not answer input. Also the time until done.
struct LoopRun {
    double longestGapMs = 0;
    double doneMs = 0;
    bool finished = false;
};

LoopRun TurnLoopUntil(const std::function<void()>& action, const std::function<bool()>& done,
                      double limitMs = 60000) {
    LoopRun run;
    Clock::time_point last = Clock::now();
    const Clock::time_point start = last;
    // A timer rather than a loop that never sleeps: an idle window leaves
    // the cores to the picture workers, as the program's own event loop
    // does, and a turn that comes late still shows as a gap.
    QTimer turn;
    turn.setTimerType(Qt::PreciseTimer);
    turn.setInterval(1);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        run.longestGapMs = std::max(run.longestGapMs, Milliseconds(now - last));
        last = now;
    });
    turn.start();
    bool acted = false;
    QTimer::singleShot(0, [&] {
        action();
        acted = true;
    });
    while (!(acted && done()) && Milliseconds(Clock::now() - start) < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.doneMs = Milliseconds(Clock::now() - start);
    run.finished = acted && done();
    // The last stretch, up to the check that ended the run.
    run.longestGapMs = std::max(run.longestGapMs, Milliseconds(Clock::now() - last));
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The process's peak resident memory in megabytes since the last reset.
double PeakResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// Starts the peak over from what the process holds now.
void ResetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A window of the program's own: view, bar and canvas on a document, sized
// so that the canvas's client area is 1920 × 1080.
struct Window {
    QTemporaryDir dir;
    CSettingsStore store{dir.filePath("settings.ini")};
    CAppSettings settings{store};
    CWidgetPrompt prompt;
    std::unique_ptr<COvrelaDoc> doc;
    std::unique_ptr<COvrelaView> view;

    explicit Window(qint64 cacheBudget) {
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
        settings.Load();
        settings.pixelsRealTime = PixelsRealTimeFromSpeed(MeasureDrawingSpeed());
        doc = std::make_unique<COvrelaDoc>(prompt, cacheBudget);
        doc->OnNewDocument();
        view = std::make_unique<COvrelaView>(*doc, settings);
        view->resize(client + QSize(40, 60));
        view->show();
        FitClient();
        doc->InitialUpdateAllViews();
        Settle();
    }
    ~Window() {
        view.reset();
        doc.reset();
    }

    COvrelaCtrl& Ctrl() const { return *view->Ctrl(); }
    QWidget* Viewport() const { return view->Ctrl()->viewport(); }

    // /today makes everything during the repaint, /background as the
    // program does.
    void SetBackground(bool on) {
        doc->SetDecodeInBackground(on);
        Ctrl().SetBackgroundWork(on);
    }
    // Repaints until nothing stands in for a picture any more.
    void Complete() {
        Repaint();
        while (!Ctrl().CompositeComplete() || Ctrl().IsCompositeDirty()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            Repaint();
        }
    }

    void FitClient() {
        for (int i = 0; i < 3; ++i) {
            Settle();
            view->resize(view->size() + client - Viewport()->size());
        }
        Settle();
    }
    static void Settle() { QApplication::processEvents(); }
    void Repaint() { Viewport()->repaint(); }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, Viewport()->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &event);
    }
    void Press(QPoint at) { Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void MoveTo(QPoint at) { Mouse(QEvent::MouseMove, at, Qt::LeftButton); }
    void Release(QPoint at) { Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton); }
};

// Ten photos cascaded over one another, the front one faded to half, as
// when tracing one picture over others.
struct TenPictures : Window {
    TenPictures() : Window(CCacheMan::BudgetFromMegabytes(512)) {
        for (int i = 0; i < pictureCount; ++i) {
            auto holder = std::make_shared<CBitmapHolder>();
            holder->CopyFrom(bench::PhotoLike(pictureWidth, pictureHeight, quint32(i + 1)));
            const ImageLayerPtr layer = CreateImageLayer(doc->cacheMan, holder, "photo.jpg");
            layer->x = i * 120;
            layer->y = i * 90;
            if (i == pictureCount - 1)
                layer->opacity = 50;
            AddLayer(*doc, nullptr, layer);
        }
        doc->cacheMan->GetStore(); // every store file written
        Settle();
        Complete();
    }
    // The client point over the front picture's left edge.
    QPoint FrontLeftEdge() const {
        const KPointF p = Ctrl().DocToClient({float((pictureCount - 1) * 120), 1000});
        return {int(p.x), int(p.y)};
    }
};

// Made once, on first use, and gone before the application object.
std::unique_ptr<TenPictures> tenPictures;

TenPictures& Ten() {
    if (!tenPictures)
        tenPictures = std::make_unique<TenPictures>();
    return *tenPictures;
}

void Reset(TenPictures& scene) {
    SendAppMessage(&scene.Ctrl(), SetZoomMessage{3});
    scene.Ctrl().horizontalScrollBar()->setValue(0);
    scene.Ctrl().verticalScrollBar()->setValue(0);
    scene.Complete();
}

// Runs frame() once a benchmark iteration and times it.
void Frames(benchmark::State& state, const std::function<void(int)>& frame) {
    FrameTimes times;
    int n = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        frame(n++);
        times.Add(state, Clock::now() - start);
    }
    times.Report(state);
}

// A selected picture in the middle of the stack dragged one pixel at a time.
void BM_MoveOnePixel(benchmark::State& state) {
    TenPictures& scene = Ten();
    Reset(scene);
    const KPointF inside = scene.Ctrl().DocToClient({700, 600});
    const QPoint grab(int(inside.x), int(inside.y));
    scene.doc->Current()->selection = {5};
    scene.Press(grab);
    scene.MoveTo(grab + QPoint(2, 0)); // past the click threshold, the edit begun
    Frames(state, [&](int n) { scene.MoveTo(grab + QPoint(n % 2 == 0 ? 3 : 2, 0)); });
    scene.Release(grab + QPoint(2, 0));
}
BENCHMARK(BM_MoveOnePixel)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);

// Between 100 % and 200 %, whose back buffer both use the same pictures.
void BM_ZoomChange(benchmark::State& state) {
    TenPictures& scene = Ten();
    Reset(scene);
    Frames(state, [&](int n) {
        SendAppMessage(&scene.Ctrl(), SetZoomMessage{n % 2 == 0 ? 4 : 3});
        scene.Repaint();
    });
}
BENCHMARK(BM_ZoomChange)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

// From 100 % to 50 %, a level not built yet: every picture is scaled anew.
// Each iteration turns the event loop from the zoom change until the exact
// level shows, and goes back to 100 % unmeasured.
void BM_ZoomFirstBuild(benchmark::State& state) {
    const bool background = state.range(0) != 0;
    TenPictures& scene = Ten();
    scene.SetBackground(background);
    Reset(scene);
    std::vector<double> gaps, exact;
    for (auto _ : state) {
        const LoopRun run = TurnLoopUntil(
            [&] {
                SendAppMessage(&scene.Ctrl(), SetZoomMessage{2});
                scene.Repaint();
            },
            [&] { return scene.Ctrl().CompositeComplete() && !scene.Ctrl().IsCompositeDirty(); });
        if (!run.finished)
            state.SkipWithError("the exact level never showed");
        gaps.push_back(run.longestGapMs);
        exact.push_back(run.doneMs);
        state.SetIterationTime(run.doneMs / 1000);
        Reset(scene);
    }
    state.counters["longest_gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
    state.counters["exact_ms"] = Median(exact);
    scene.SetBackground(true);
    Reset(scene);
}
BENCHMARK(BM_ZoomFirstBuild)
    ->ArgName("background")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// One line of the vertical scroll bar, down and up again.
void BM_ScrollStep(benchmark::State& state) {
    TenPictures& scene = Ten();
    Reset(scene);
    QScrollBar* bar = scene.Ctrl().verticalScrollBar();
    bar->setValue(400);
    Frames(state, [&](int n) {
        bar->triggerAction(n % 2 == 0 ? QAbstractSlider::SliderSingleStepAdd
                                      : QAbstractSlider::SliderSingleStepSub);
    });
}
BENCHMARK(BM_ScrollStep)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);

// The front picture's left edge dragged with UseLowRes on: the picture is
// drawn live from a reduced copy at every step.
void BM_LiveResizeLowRes(benchmark::State& state) {
    TenPictures& scene = Ten();
    Reset(scene);
    scene.settings.useLowRes = true;
    scene.doc->Current()->selection = {uint32_t(pictureCount)};
    const QPoint grab = scene.FrontLeftEdge();
    scene.Press(grab);
    scene.MoveTo(grab + QPoint(2, 0)); // the reduced copy is made here
    Frames(state, [&](int n) { scene.MoveTo(grab + QPoint(3 + n % 20, 0)); });
    scene.Release(grab + QPoint(2, 0));
    scene.doc->Undo();
    state.counters["reduced_to"] =
        LowResFactor(*std::static_pointer_cast<CKLayerI>(scene.doc->Current()->layers.back()), true,
                     scene.settings.pixelsRealTime);
}
BENCHMARK(BM_LiveResizeLowRes)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

// A photo added to an empty document until the canvas has painted it (in
// /background from its reduced copy), against decoding the same file,
// alternately in each iteration.
void BM_JpegToFirstPaint(benchmark::State& state) {
    const bool background = state.range(0) != 0;
    Window window(CCacheMan::BudgetFromMegabytes(512));
    const QString path = window.dir.filePath("photo.jpg");
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(state.range(1) != 0);
    writer.write(bench::PhotoLike(pictureWidth, pictureHeight, 42));
    window.SetBackground(background);
    std::vector<double> decodes, paints, gaps;
    for (auto _ : state) {
        window.doc->OnNewDocument();
        window.doc->InitialUpdateAllViews();
        window.Repaint();
        const auto t0 = Clock::now();
        const BitmapPtr decoded = DecodeImageFile(path);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(decoded);
        // Told after the canvas: once this is heard, the canvas has marked
        // its composite for a repaint that shows the new arrival.
        const auto shown = std::make_shared<bool>(false);
        QObject::connect(
            &window.doc->cacheMan->Notifier(), &CPictureNotifier::pictureArrived, &window.Ctrl(),
            [shown] { *shown = true; }, Qt::QueuedConnection);
        const LoopRun run = TurnLoopUntil(
            [&] {
                AddImageFile(*window.doc, nullptr, path);
                window.Repaint();
                *shown = *shown || window.Ctrl().CompositeComplete();
            },
            [&] { return *shown && !window.Ctrl().IsCompositeDirty(); });
        if (!run.finished)
            state.SkipWithError("the picture never showed");
        paints.push_back(run.doneMs);
        gaps.push_back(run.longestGapMs);
        decodes.push_back(Milliseconds(t1 - t0));
        state.SetIterationTime(run.doneMs / 1000);
        window.Complete();
        window.doc->cacheMan->GetStore(); // the store file is complete before the next round
    }
    const double decode = Median(decodes);
    state.counters["first_paint_ms"] = Median(paints);
    state.counters["decode_ms"] = decode;
    state.counters["first_paint_over_decode"] = Median(paints) / decode;
    state.counters["longest_gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
}
BENCHMARK(BM_JpegToFirstPaint)
    ->ArgNames({"background", "progressive"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The ten pictures as a project, written once.
QString TenPicturesProject() {
    static QTemporaryDir dir;
    static const QString project = [] {
        const QString path = dir.filePath("ten.png.ovrelaproj");
        if (!Ten().doc->WriteProjectFile(path))
            qFatal("cannot save the project");
        return path;
    }();
    return project;
}

// Decodes the store files of the document's pictures on every core, as the
// prefetch does, and returns the milliseconds it took.
double DecodeOnEveryCore(COvrelaDoc& doc) {
    QStringList paths;
    for (const LayerPtr& layer : doc.Current()->layers) {
        if (const auto* image = dynamic_cast<const CKLayerI*>(layer.get()))
            paths << *doc.cacheMan->GetStore().FindFile(image->imageKey);
    }
    const int cores = std::max(1, QThread::idealThreadCount());
    const auto start = Clock::now();
    std::vector<std::future<void>> workers;
    for (int core = 0; core < cores; ++core) {
        workers.push_back(std::async(std::launch::async, [&, core] {
            QByteArray bytes;
            for (int i = core; i < paths.size(); i += cores)
                benchmark::DoNotOptimize(DecodeStoreFile(paths[i], bytes));
        }));
    }
    for (auto& worker : workers)
        worker.wait();
    return Milliseconds(Clock::now() - start);
}

// The project of the ten pictures opened, as the window program opens one,
// until the view shows every picture exactly; against decoding the pictures'
// store files on every core in the same iteration. The peak resident memory
// counts from just before the open.
void BM_OpenTenPictures(benchmark::State& state) {
    const bool background = state.range(0) != 0;
    const QString project = TenPicturesProject();
    tenPictures.reset();
    Window window(CCacheMan::BudgetFromMegabytes(512));
    window.SetBackground(background);
    std::vector<double> complete, decodes, peaks;
    double longestGap = 0;
    for (auto _ : state) {
        window.doc->OnNewDocument();
        window.doc->InitialUpdateAllViews();
        window.Complete();
        PictureWorkers().waitForDone();
        ResetPeakResident();
        const LoopRun run = TurnLoopUntil(
            [&] {
                if (!window.doc->OnOpenDocument(project))
                    qFatal("cannot open the project");
                window.doc->PrefetchPictures();
                window.doc->InitialUpdateAllViews();
                window.Repaint();
            },
            [&] { return window.Ctrl().CompositeComplete() && !window.Ctrl().IsCompositeDirty(); });
        if (!run.finished)
            state.SkipWithError("the view never completed");
        peaks.push_back(PeakResidentMb());
        complete.push_back(run.doneMs);
        longestGap = std::max(longestGap, run.longestGapMs);
        state.SetIterationTime(run.doneMs / 1000);
        decodes.push_back(DecodeOnEveryCore(*window.doc));
    }
    state.counters["complete_ms"] = Median(complete);
    state.counters["decode_every_core_ms"] = Median(decodes);
    state.counters["complete_over_decode"] = Median(complete) / Median(decodes);
    state.counters["longest_gap_ms"] = longestGap;
    state.counters["peak_rss_mb"] = *std::max_element(peaks.begin(), peaks.end());
}
BENCHMARK(BM_OpenTenPictures)
    ->ArgName("background")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Alternates two kinds of frame in one run and reports both medians and what
// the second adds to the first.
void PairedFrames(benchmark::State& state, const std::function<void(int)>& plain,
                  const std::function<void(int)>& with) {
    std::vector<double> plainTimes;
    std::vector<double> withTimes;
    int n = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        plain(n);
        plainTimes.push_back(Milliseconds(Clock::now() - start));
        start = Clock::now();
        with(n);
        withTimes.push_back(Milliseconds(Clock::now() - start));
        state.SetIterationTime(withTimes.back() / 1000);
        ++n;
    }
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double plainMedian = median(plainTimes);
    const double withMedian = median(withTimes);
    state.counters["plain_median_ms"] = plainMedian;
    state.counters["median_ms"] = withMedian;
    state.counters["added_ms"] = withMedian - plainMedian;
}

// The pointer moved (no button) between points over all ten pictures: the
// hit test, the cursor and the position, and with a listener the readout of
// every layer's pixel and the composite's colour. The pictures are in memory
// (the budget holds all ten), so every layer's colour is read.
void BM_PointerReadout(benchmark::State& state) {
    TenPictures& scene = Ten();
    Reset(scene);
    for (const LayerPtr& layer : scene.doc->Current()->layers) {
        if (const auto image = std::dynamic_pointer_cast<const CKLayerI>(layer))
            scene.doc->cacheMan->GetImage(image->imageKey);
    }
    const KPointF over = scene.Ctrl().DocToClient({1300, 1100});
    const QPoint at(int(over.x), int(over.y));
    int layersRead = 0;
    const auto hover = [&](int n) {
        const QPoint to = at + QPoint(n % 7, n % 5);
        QMouseEvent event(QEvent::MouseMove, to, scene.Viewport()->mapToGlobal(to), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(scene.Viewport(), &event);
    };
    QObject receiver;
    PairedFrames(state, hover, [&](int n) {
        const auto connection =
            QObject::connect(&scene.Ctrl(), &COvrelaCtrl::pointerReadout, &receiver,
                             [&](const CPixelReadout& readout) {
                                 for (const CLayerReadout& layer : readout.layers)
                                     layersRead += layer.colour.has_value();
                             });
        hover(n + 1);
        QObject::disconnect(connection);
    });
    state.counters["colours_read"] = double(layersRead) / double(state.iterations());
}
BENCHMARK(BM_PointerReadout)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);

// A picture in the middle of the stack dragged one pixel at a time, a step
// with snapping off and one with it on (the steps find nothing to snap to,
// so both repaint the same: what differs is the search).
void BM_DragSnapping(benchmark::State& state) {
    TenPictures& scene = Ten();
    Reset(scene);
    const KPointF inside = scene.Ctrl().DocToClient({700, 600});
    const QPoint grab(int(inside.x), int(inside.y));
    scene.doc->Current()->selection = {5};
    scene.Press(grab);
    scene.MoveTo(grab + QPoint(2, 0));
    const auto step = [&](bool snap, int n) {
        scene.settings.snapToLayers = snap;
        scene.MoveTo(grab + QPoint(n % 2 == 0 ? 3 : 2, 0));
    };
    PairedFrames(
        state, [&](int n) { step(false, 2 * n); }, [&](int n) { step(true, 2 * n + 1); });
    scene.settings.snapToLayers = false;
    scene.Release(grab + QPoint(2, 0));
}
BENCHMARK(BM_DragSnapping)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);

// The compare views, shown with the picture in the middle of the stack
// selected, as BM_MoveOnePixel selects it.
constexpr CompareMode compareViews[] = {CompareMode::Off, CompareMode::Difference,
                                        CompareMode::Blink, CompareMode::Swipe, CompareMode::Tint};
constexpr uint32_t comparedLayer = 5;

// Whether the status bar shows a count (it shows nothing, or a note while
// the count is under way, otherwise).
struct CountWatch {
    explicit CountWatch(COvrelaCtrl& ctrl) {
        QObject::connect(&ctrl, &COvrelaCtrl::compareStatusChanged, &receiver,
                         [this](const QString& text) { counted = text.contains(u'%'); });
    }
    QObject receiver;
    bool counted = false;
};

void ShowView(TenPictures& scene, CompareMode mode) {
    scene.doc->Current()->selection = {comparedLayer};
    scene.Ctrl().SetCompareMode(mode);
    // The swipe's own tool drags the divider; the picture is dragged with
    // the selection tool, as in the other views.
    if (mode == CompareMode::Swipe)
        scene.Ctrl().SetTool(CanvasToolId::Select);
}

// The compared picture dragged one pixel at a time while a view is shown:
// every frame draws both sides of the view again.
void BM_CompareRepaint(benchmark::State& state) {
    const CompareMode mode = compareViews[state.range(0)];
    TenPictures& scene = Ten();
    Reset(scene);
    ShowView(scene, mode);
    scene.Complete();
    const KPointF inside = scene.Ctrl().DocToClient({700, 600});
    const QPoint grab(int(inside.x), int(inside.y));
    scene.Press(grab);
    scene.MoveTo(grab + QPoint(2, 0));
    scene.Complete();
    Frames(state, [&](int n) { scene.MoveTo(grab + QPoint(n % 2 == 0 ? 3 : 2, 0)); });
    scene.Release(grab + QPoint(2, 0));
    scene.doc->Undo();
    scene.Ctrl().SetCompareMode(CompareMode::Off);
    Reset(scene);
}
BENCHMARK(BM_CompareRepaint)
    ->ArgName("view")
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

// From each view to the next (the normal canvas, difference, blink, swipe,
// tint and round again): the event loop is turned from the switch until the
// new view has painted every picture exactly; the longest gap between two
// turns is how long the window did not answer.
void BM_CompareSwitch(benchmark::State& state) {
    TenPictures& scene = Ten();
    Reset(scene);
    ShowView(scene, CompareMode::Off);
    scene.Complete();
    std::vector<double> firstPaints, complete, gaps;
    int n = 0;
    for (auto _ : state) {
        const CompareMode mode = compareViews[++n % std::size(compareViews)];
        Clock::time_point start;
        Clock::time_point painted;
        const LoopRun run = TurnLoopUntil(
            [&] {
                start = Clock::now();
                ShowView(scene, mode);
                scene.Repaint();
                painted = Clock::now();
            },
            [&] { return scene.Ctrl().CompositeComplete() && !scene.Ctrl().IsCompositeDirty(); });
        if (!run.finished)
            state.SkipWithError("the view never completed");
        firstPaints.push_back(Milliseconds(painted - start));
        complete.push_back(run.doneMs);
        gaps.push_back(run.longestGapMs);
        state.SetIterationTime(firstPaints.back() / 1000);
    }
    state.counters["first_paint_ms"] = Median(firstPaints);
    state.counters["max_first_paint_ms"] =
        *std::max_element(firstPaints.begin(), firstPaints.end());
    state.counters["complete_ms"] = Median(complete);
    state.counters["longest_gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
    scene.Ctrl().SetCompareMode(CompareMode::Off);
    Reset(scene);
}
BENCHMARK(BM_CompareSwitch)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// The difference view's threshold changed, alternately 0.1 and 0.2: the
// count of the whole canvas at full size is made again, until the status bar
// shows it; the longest gap between two turns of the event loop meanwhile.
void BM_CompareCount(benchmark::State& state) {
    TenPictures& scene = Ten();
    Reset(scene);
    ShowView(scene, CompareMode::Difference);
    scene.Complete();
    CountWatch watch(scene.Ctrl());
    std::vector<double> counts, gaps;
    int n = 0;
    for (auto _ : state) {
        const double threshold = ++n % 2 == 0 ? 0.1 : 0.2;
        watch.counted = false;
        const LoopRun run = TurnLoopUntil(
            [&] {
                scene.Ctrl().SetCompareSettings(threshold, false, 500);
                scene.Repaint();
            },
            [&] { return watch.counted; }, 120000);
        if (!run.finished)
            state.SkipWithError("the count never arrived");
        counts.push_back(run.doneMs);
        gaps.push_back(run.longestGapMs);
        state.SetIterationTime(run.doneMs / 1000);
    }
    state.counters["count_ms"] = Median(counts);
    state.counters["longest_gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
    scene.Ctrl().SetCompareMode(CompareMode::Off);
    Reset(scene);
}
BENCHMARK(BM_CompareCount)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    os::ShareHeapsBetweenThreads(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tenPictures.reset();
    return 0;
}
