// Start-up of the program until its main window is first painted, against the
// same binary showing a bare empty main window, measured in one run. The
// drawing-speed measurement of a first start is excluded: the settings already
// hold its result.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>

#ifndef OVRELA_PATH
#error "OVRELA_PATH must name the program"
#endif

namespace {

struct Environment {
    QTemporaryDir home;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();

    Environment() {
        const QString config = home.filePath(QStringLiteral("config"));
        QDir().mkpath(config + QStringLiteral("/Pelmora"));
        QFile settings(config + QStringLiteral("/Pelmora/Vitrelle(x64).conf"));
        settings.open(QIODevice::WriteOnly);
        settings.write("[Settings]\nPixelsRealTime2=40000000\n");
        settings.close();
        variables.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        variables.insert(QStringLiteral("TMPDIR"), home.path());
        if (!variables.contains(QStringLiteral("QT_QPA_PLATFORM")))
            variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
};

Environment& Shared() {
    static Environment environment;
    return environment;
}

// Seconds from starting the process to its first paint.
double StartOnce(const char* mode) {
    QProcessEnvironment variables = Shared().variables;
    variables.insert(QStringLiteral("VITRELLE_STARTUP_PROBE"), QString::fromLatin1(mode));
    QProcess process;
    process.setProcessEnvironment(variables);
    const auto started = std::chrono::system_clock::now().time_since_epoch();
    process.start(QStringLiteral(OVRELA_PATH), {});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        std::abort();
    const long long painted = process.readAllStandardOutput().trimmed().toLongLong();
    const long long start = std::chrono::duration_cast<std::chrono::nanoseconds>(started).count();
    return double(painted - start) * 1e-9;
}

void BM_StartupBareWindow(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(StartOnce("bare"));
}

// The floor for any window with a Japanese interface: the same bare window
// showing one line of Japanese text, which makes Qt load its font database.
void BM_StartupBareWindowWithText(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(StartOnce("bare-text"));
}

void BM_StartupMainFrame(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(StartOnce("full"));
}

} // namespace

BENCHMARK(BM_StartupBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupBareWindowWithText)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_StartupMainFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
