// Saving and opening a project of four 4000 x 3000 pictures, against a plain
// copy of the same bytes measured in the same run, and the recovery copy of
// the same project. The composite is not rendered: this is the project file
// alone.

#include "document/OvrelaDoc.h"
#include "document/Recovery.h"
#include "imaging/CacheMan.h"
#include "model/KLayerI.h"

#include "bench/BenchFixtures.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <map>

#include <unistd.h>

using bench::GradientPhoto;
using bench::PhotoLike;
using bench::SilentPrompt;

namespace {

const qint64 budget = CCacheMan::BudgetFromMegabytes(512);

struct Fixture {
    QTemporaryDir folder;
    SilentPrompt prompt;
    COvrelaDoc doc{prompt, budget};
    QString project;

    Fixture() {
        doc.OnNewDocument();
        const QString source = folder.filePath(QStringLiteral("photo.png"));
        GradientPhoto(4000, 3000, 7).save(source);
        for (int i = 0; i < 4; ++i) {
            const ImageLayerPtr layer = CreateImageLayer(doc.cacheMan, nullptr, source);
            if (!layer)
                qFatal("cannot add the picture");
            doc.DoEdit(nullptr, HINT_ALL,
                       [&](CKLayerList& list) { list.InsertLayers({layer}, -1, false); });
        }
        project = folder.filePath(QStringLiteral("photo.png.ovrelaproj"));
        if (!doc.WriteProjectFile(project))
            qFatal("cannot save");
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// A user-space copy in 64 KiB pieces; synced, it also waits for the disk, as a
// save that replaces the previous file safely must.
void CopyBytes(benchmark::State& state, bool sync) {
    Fixture& f = Shared();
    const QString target = f.folder.filePath(QStringLiteral("copy.bin"));
    QByteArray piece(65536, Qt::Uninitialized);
    for (auto _ : state) {
        QFile in(f.project);
        QFile out(target);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            state.SkipWithError("cannot open");
        qint64 got;
        while ((got = in.read(piece.data(), piece.size())) > 0)
            out.write(piece.constData(), got);
        out.flush();
        if (sync)
            ::fsync(out.handle());
    }
    state.SetBytesProcessed(state.iterations() * QFile(f.project).size());
}

void PlainCopy(benchmark::State& state) {
    CopyBytes(state, false);
}

void PlainCopySynced(benchmark::State& state) {
    CopyBytes(state, true);
}

void SaveProject(benchmark::State& state) {
    Fixture& f = Shared();
    const QString target = f.folder.filePath(QStringLiteral("saved.ovrelaproj"));
    for (auto _ : state) {
        if (!f.doc.WriteProjectFile(target))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * QFile(f.project).size());
}

void OpenProject(benchmark::State& state) {
    Fixture& f = Shared();
    SilentPrompt prompt;
    COvrelaDoc doc(prompt, budget);
    for (auto _ : state) {
        if (!doc.OnOpenDocument(f.project))
            state.SkipWithError("open failed");
    }
    state.SetBytesProcessed(state.iterations() * QFile(f.project).size());
}

// A project of many small pictures, each embedded on its own: the open time
// per picture should not grow with their number. The smallest project is the
// baseline for the larger ones.
QString ManyPicturesProject(int count) {
    static std::map<int, QString> made;
    if (const auto found = made.find(count); found != made.end())
        return found->second;
    Fixture& f = Shared();
    SilentPrompt prompt;
    COvrelaDoc doc(prompt, budget);
    doc.OnNewDocument();
    const QString source = f.folder.filePath(QStringLiteral("small.png"));
    PhotoLike(16, 16, 1).save(source);
    const ImageLayerPtr layer = CreateImageLayer(doc.cacheMan, nullptr, source);
    if (!layer)
        qFatal("cannot add the picture");
    doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
        for (int i = 0; i < count; ++i)
            list.layers.push_back(layer->Clone());
    });
    const QString project = f.folder.filePath(QStringLiteral("many%1.ovrelaproj").arg(count));
    if (!doc.WriteProjectFile(project))
        qFatal("cannot save");
    return made[count] = project;
}

void OpenManyPictures(benchmark::State& state) {
    const int count = int(state.range(0));
    const QString project = ManyPicturesProject(count);
    SilentPrompt prompt;
    COvrelaDoc doc(prompt, budget);
    for (auto _ : state) {
        if (!doc.OnOpenDocument(project))
            state.SkipWithError("open failed");
    }
    state.counters["per_picture"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The recovery copy: what the interface thread does (taking the snapshot)
// against the whole write, which runs on a worker. The first must stay far
// below 50 ms whatever the pictures weigh.
void RecoverySnapshotOnInterfaceThread(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        std::optional<CRecoverySnapshot> snapshot = CRecoveryFile::Take(f.doc, false);
        if (!snapshot)
            state.SkipWithError("no snapshot");
        benchmark::DoNotOptimize(snapshot);
    }
}

void RecoveryWriteOnWorker(benchmark::State& state) {
    Fixture& f = Shared();
    CRecoveryFile recovery(f.folder.filePath(QStringLiteral("recovery")));
    const std::optional<CRecoverySnapshot> snapshot = CRecoveryFile::Take(f.doc, true);
    for (auto _ : state) {
        if (!snapshot || !recovery.Write(*snapshot))
            state.SkipWithError("recovery write failed");
    }
    recovery.Discard();
}

BENCHMARK(RecoverySnapshotOnInterfaceThread)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RecoveryWriteOnWorker)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlainCopySynced)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SaveProject)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenProject)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenManyPictures)->Arg(100)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
