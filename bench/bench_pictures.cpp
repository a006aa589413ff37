// Adding a photo to a document: decoding it, writing its store file, and
// decoding that file again once the cache has let the picture go. Each run
// reports the seconds of each step and the ratios that matter: AddImageFile
// against decoding alone, and the store file's size against a PNG written with
// the encoder's default compression.
#include "bench/BenchFixtures.h"
#include "imaging/CacheMan.h"
#include "imaging/ImageCodec.h"
#include "imaging/JpegBlockMeans.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

bool Save(const QImage& image, const QString& path, const char* format, int quality = -1) {
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    return writer.write(image);
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Pictures {
    QTemporaryDir dir;
    QString jpeg = dir.filePath("photo.jpg");
    QString png = dir.filePath("photo.png");
    qint64 jpegReferencePng = 0; // the decoded JPEG as a default-compression PNG

    Pictures() {
        Save(bench::PhotoLike(6000, 4000, 1), jpeg, "jpeg", 90);
        Save(bench::PhotoLike(4000, 3000, 2), png, "png");
        const QImage decoded(jpeg);
        const QString reference = dir.filePath("reference.png");
        Save(decoded.convertToFormat(QImage::Format_RGB32), reference, "png");
        jpegReferencePng = QFileInfo(reference).size();
    }
};

Pictures& Fixture() {
    static Pictures pictures;
    return pictures;
}

// One iteration times decoding alone, AddImageFile into a fresh document, the
// wait for its store file, which is written on another thread, and GetImage of
// the stored key after the cache let it go (a budget of one byte).
void AddPicture(benchmark::State& state, const QString& path, qint64 referenceSize) {
    using Clock = std::chrono::steady_clock;
    double decode = 0, add = 0, written = 0, reload = 0, storedSize = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const BitmapPtr decoded = DecodeImageFile(path);
        const auto t1 = Clock::now();
        CCacheMan cache(1);
        QString key;
        const auto t2 = Clock::now();
        const BitmapPtr added = cache.AddImageFile(path, key);
        const auto t3 = Clock::now();
        cache.FinishWrites();
        const auto t3w = Clock::now();
        const BitmapPtr again = cache.GetImage(key);
        const auto t4 = Clock::now();
        if (!decoded || !added || !again || again->Bitmap() != added->Bitmap()) {
            state.SkipWithError("a picture did not decode or round-trip");
            return;
        }
        decode += Seconds(t1 - t0);
        add += Seconds(t3 - t2);
        written += Seconds(t3w - t3);
        reload += Seconds(t4 - t3w);
        storedSize = double(QFileInfo(*cache.GetStore().FullPath(key)).size());
        state.SetIterationTime(Seconds(t3 - t2));
    }
    const double n = double(state.iterations());
    state.counters["decode_s"] = decode / n;
    state.counters["add_s"] = add / n;
    state.counters["then_written_s"] = written / n;
    state.counters["reload_s"] = reload / n;
    state.counters["add_over_decode"] = add / decode;
    state.counters["size_over_default_png"] = storedSize / double(referenceSize);
}

void BM_AddJpeg6000x4000(benchmark::State& state) {
    AddPicture(state, Fixture().jpeg, Fixture().jpegReferencePng);
}
BENCHMARK(BM_AddJpeg6000x4000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_AddPng4000x3000(benchmark::State& state) {
    AddPicture(state, Fixture().png, QFileInfo(Fixture().png).size());
}
BENCHMARK(BM_AddPng4000x3000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The stand-in of the 6000 x 4000 photo, the mean of each 8 x 8 block, read
// in one part and in one part for each core, against decoding the photo.
void BM_JpegBlockMeans(benchmark::State& state) {
    QFile file(Fixture().jpeg);
    if (!file.open(QIODevice::ReadOnly))
        return state.SkipWithError("the photo cannot be read");
    const QByteArray bytes = file.readAll();
    const int parts = state.range(0) != 0 ? std::max(1, QThread::idealThreadCount()) : 1;
    const auto start = std::chrono::steady_clock::now();
    const BitmapPtr decoded = DecodeImageFile(Fixture().jpeg);
    const double decode = Seconds(std::chrono::steady_clock::now() - start);
    benchmark::DoNotOptimize(decoded);
    double means = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto read = DecodeJpegBlockMeans(bytes, parts);
        means += Seconds(std::chrono::steady_clock::now() - t0);
        if (!read)
            return state.SkipWithError("the stand-in was not read");
    }
    state.counters["parts"] = parts;
    state.counters["means_over_decode"] = means / double(state.iterations()) / decode;
}
BENCHMARK(BM_JpegBlockMeans)
    ->ArgName("every_core")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// A 100-megapixel photo must fit the decoders' allocation limit.
void BM_Decode100MegapixelJpeg(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("large.jpg");
    {
        QImage image(10000, 10000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 10000, 10000);
        gradient.setColorAt(0, Qt::darkBlue);
        gradient.setColorAt(1, Qt::yellow);
        painter.fillRect(image.rect(), gradient);
        painter.end();
        Save(image, path, "jpeg", 90);
    }
    for (auto _ : state) {
        const BitmapPtr holder = DecodeImageFile(path);
        if (!holder || holder->PixelCount() != 100'000'000) {
            state.SkipWithError("the 100-megapixel photo did not decode");
            return;
        }
    }
}
BENCHMARK(BM_Decode100MegapixelJpeg)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
