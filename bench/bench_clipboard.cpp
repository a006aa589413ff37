// Copying ten 6000 x 4000 layers and pasting them back into the same instance,
// and copying the composite, against a plain copy of the same store files
// measured in the same run.

#include "document/OvrelaDoc.h"
#include "exchange/ClipboardCommands.h"
#include "exchange/Import.h"
#include "imaging/CacheMan.h"
#include "model/KLayerI.h"

#include "bench/BenchFixtures.h"

#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

using bench::GradientPhoto;
using bench::SilentPrompt;

namespace {

constexpr int layerCount = 10;

// Holds the one document that every benchmark here shares, built once through Shared(), so loading
// the ten layers is never timed.
struct Fixture {
    QTemporaryDir folder;
    QByteArray savedTmp = qgetenv("TMPDIR");
    SilentPrompt prompt;
    std::unique_ptr<COvrelaDoc> doc;

    Fixture() {
        // TMPDIR is set before the document is constructed, so anything the document reads from it
        // from then on sees the temporary folder.
        qputenv("TMPDIR", QFile::encodeName(folder.path()));
        doc = std::make_unique<COvrelaDoc>(prompt, CCacheMan::BudgetFromMegabytes(2048));
        doc->OnNewDocument();
        const QString source = folder.filePath(QStringLiteral("photo.png"));
        GradientPhoto(6000, 4000, 11).save(source);
        // All ten layers load the same saved picture, shifted by 100 per layer: x is 0, 100, ...,
        // 900.
        for (int i = 0; i < layerCount; ++i) {
            const ImageLayerPtr layer = CreateImageLayer(doc->cacheMan, nullptr, source);
            if (!layer)
                qFatal("cannot add the picture");
            layer->x = 100 * i;
            doc->DoEdit(nullptr, HINT_ALL,
                        [&](CKLayerList& list) { list.InsertLayers({layer}, -1, false); });
        }
        SelectLayers();
    }

    // Selects every layer from index 1 on; index 0 stays unselected, so with the ten added layers
    // the selection holds ten indices.
    void SelectLayers() {
        CKLayerList& list = *doc->Current();
        list.selection.clear();
        for (int i = 1; i < list.Count(); ++i)
            list.selection.push_back(uint32_t(i));
    }

    // Undoes the pastes of a run and removes their files, so every run starts
    // from the same store.
    void Reset() {
        // Pasted layers sit past index layerCount, so undoing until Count() is layerCount + 1
        // leaves exactly the ten added layers and index 0.
        while (doc->undo->Current()->Count() > layerCount + 1)
            doc->Undo();
        // Drops the undo states after the current one, so the redo history does not grow from run
        // to run.
        doc->undo->states.resize(size_t(doc->undo->currentIndex) + 1);
        const CTempStore& store = doc->cacheMan->GetStore();
        // Deletes the store files of the keys a run recorded; a key with no file is skipped.
        for (const QString& key : PastedKeys)
            if (const auto path = store.FindFile(key))
                QFile::remove(*path);
        PastedKeys.clear();
        SelectLayers();
    }

    QStringList PastedKeys;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

QStringList StoreFiles(const COvrelaDoc& doc) {
    QStringList paths;
    const CTempStore& store = doc.cacheMan->GetStore();
    // Starts at index 1 to match the selection; an image layer whose key has no file yields an
    // empty path, which QFile::copy below then fails on.
    for (int i = 1; i < doc.Current()->Count(); ++i) {
        const auto* image = dynamic_cast<const CKLayerI*>(doc.Current()->layers[i].get());
        if (image)
            paths << store.FindFile(image->imageKey).value_or(QString());
    }
    return paths;
}

void PlainCopyOfStoreFiles(benchmark::State& state) {
    Fixture& f = Shared();
    const QStringList files = StoreFiles(*f.doc);
    for (auto _ : state) {
        QStringList copies;
        for (const QString& file : files) {
            copies << file + QStringLiteral(".copy");
            if (!QFile::copy(file, copies.last()))
                state.SkipWithError("cannot copy");
        }
        // Only the copying is timed; deleting the copies happens with the clock paused.
        state.PauseTiming();
        for (const QString& copy : copies)
            QFile::remove(copy);
        state.ResumeTiming();
    }
}

void CopyPasteLayers(benchmark::State& state) {
    Fixture& f = Shared();
    QClipboard& clipboard = *QGuiApplication::clipboard();
    for (auto _ : state) {
        CopyLayers(*f.doc, clipboard);
        if (!Paste(*f.doc, nullptr, *clipboard.mimeData(), {}))
            state.SkipWithError("nothing pasted");
        state.PauseTiming();
        const CKLayerList& list = *f.doc->Current();
        // Records the pasted layers' keys with the clock paused so Reset can delete their files;
        // each layer past index layerCount is cast to CKLayerI unchecked.
        for (int i = layerCount + 1; i < list.Count(); ++i)
            f.PastedKeys << static_cast<const CKLayerI&>(*list.layers[i]).imageKey;
        f.Reset();
        state.ResumeTiming();
    }
}

// The composite as the PNG file and the bitmap other programs ask for.
void CopyCompositeAndRender(benchmark::State& state) {
    Fixture& f = Shared();
    QClipboard& clipboard = *QGuiApplication::clipboard();
    for (auto _ : state) {
        CopyComposite(*f.doc, clipboard);
        const QMimeData& data = *clipboard.mimeData();
        if (data.urls().isEmpty() || data.data(QStringLiteral("image/png")).isEmpty())
            state.SkipWithError("nothing rendered");
    }
}

// The two file benchmarks repeat for at least two seconds; the composite copy is limited to three
// iterations.
BENCHMARK(PlainCopyOfStoreFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(CopyPasteLayers)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(CopyCompositeAndRender)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Selects the offscreen platform before QGuiApplication is built, so the clipboard works
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
