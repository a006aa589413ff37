// Adding a 6000 x 4000 picture of each format read beyond the classic ones,
// until it is decoded and ready to show, side by side with the format's own
// command-line decoder writing the same picture to a file: dwebp and djxl
// write PNM; avifdec and heif-convert write no PNM, so they write PNG, avifdec
// without compression. Run by formats_vs_decoders.sh, which makes the pictures
// and installs the decoders; FORMAT_PICTURES names the folder that holds
// photo.webp, photo.avif, photo.heic and photo.jxl. After the runs it prints
// the medians and their ratios against the goal of 1.5.
#include "imaging/CacheMan.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

struct Format {
    const char* name;
    const char* file;
    QString program;
    QStringList arguments; // %in and %out are replaced
};

const std::vector<Format>& Formats() {
    static const std::vector<Format> formats = {
        {"webp", "photo.webp", "dwebp", {"%in", "-ppm", "-o", "%out.ppm"}},
        {"avif", "photo.avif", "avifdec", {"-j", "all", "--png-compress", "0", "%in", "%out.png"}},
        {"heic", "photo.heic", "heif-convert", {"--quiet", "%in", "%out.png"}},
        {"jxl", "photo.jxl", "djxl", {"%in", "%out.ppm"}},
    };
    return formats;
}

QString Picture(const Format& format) {
    return QDir(qEnvironmentVariable("FORMAT_PICTURES")).filePath(QString::fromLatin1(format.file));
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// One iteration adds the picture to a fresh document's cache manager and
// stops the clock when the picture is there to draw; the store file, written
// on another thread meanwhile, is waited for outside the time.
void BM_Add(benchmark::State& state, const Format& format) {
    const QString path = Picture(format);
    for (auto _ : state) {
        CCacheMan cache(CCacheMan::BudgetFromMegabytes(1024));
        QString key;
        const auto start = std::chrono::steady_clock::now();
        const BitmapPtr added = cache.AddImageFile(path, key);
        const auto end = std::chrono::steady_clock::now();
        if (!added || added->Bitmap().size() != QSize(6000, 4000)) {
            state.SkipWithError("the picture did not decode at 6000 x 4000");
            return;
        }
        cache.FinishWrites();
        state.SetIterationTime(Seconds(end - start));
    }
}

void BM_Decoder(benchmark::State& state, const Format& format) {
    QTemporaryDir out;
    QStringList arguments;
    for (QString argument : format.arguments)
        arguments << argument.replace("%in", Picture(format)).replace("%out", out.filePath("out"));
    for (auto _ : state) {
        QProcess decoder;
        decoder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const auto start = std::chrono::steady_clock::now();
        decoder.start(format.program, arguments);
        const bool finished = decoder.waitForFinished(-1);
        const auto end = std::chrono::steady_clock::now();
        if (!finished || decoder.exitStatus() != QProcess::NormalExit || decoder.exitCode() != 0) {
            state.SkipWithError("the decoder failed");
            return;
        }
        state.SetIterationTime(Seconds(end - start));
    }
}

// The console report, and the medians kept for the table at the end.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name == "median" && !run.error_occurred)
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    void PrintTable() const {
        std::printf("\n%-6s %12s %12s %8s  %s\n", "format", "add (ms)", "decoder (ms)", "ratio",
                    "goal <= 1.5");
        for (const Format& format : Formats()) {
            const auto add = medians.find(std::string("Add/") + format.name);
            const auto peer = medians.find(std::string("Decoder/") + format.name);
            if (add == medians.end() || peer == medians.end())
                continue;
            const double ratio = add->second / peer->second;
            std::printf("%-6s %12.0f %12.0f %8.2f  %s\n", format.name, add->second, peer->second,
                        ratio, ratio <= 1.5 ? "met" : "missed");
        }
    }

private:
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const Format& format : Formats()) {
        benchmark::RegisterBenchmark((std::string("Add/") + format.name).c_str(), BM_Add, format)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Decoder/") + format.name).c_str(), BM_Decoder,
                                     format)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTable();
    benchmark::Shutdown();
    return 0;
}
