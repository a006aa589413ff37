// The export job as a user runs it, one process per run: `ovrela-cli render` of
// eight 4000 x 3000 photos into a PNG, side by side with the peer programs that
// do the same job. export_vs_peers.sh builds everything and sets the variables:
//
//   EXPORT_JOB      the project (make_export_job)      PERFDIR  where outputs go
//   OVRELA_CLI      the ovrela-cli under test          PEER_VIPS the libvips program
//   BASELINE_CLI    optional: an earlier ovrela-cli, whose composite must be ours
//   PEER_IM         optional: the ImageMagick script   PICTURES  the JPEGs, in order
//
// Each run is timed from start to exit (wall clock); CPU is user plus system
// time over wall time, memory the peak resident size the kernel reports. After
// the runs a table gives the medians side by side and whether each goal holds.
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct Run {
    double seconds = 0;
    double cpuPercent = 0;
    double peakMegabytes = 0;
};

struct Tool {
    std::string name;
    std::vector<std::string> command;
    std::string output;
    std::vector<Run> runs;
};

std::vector<Tool> tools;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

double Seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Runs the command to its end; false when it cannot start or fails.
bool Execute(const std::vector<std::string>& command, Run& run) {
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return false;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuPercent = 100 * (Seconds(usage.ru_utime) + Seconds(usage.ru_stime)) / run.seconds;
    run.peakMegabytes = double(usage.ru_maxrss) / 1024;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Measure(benchmark::State& state, Tool* tool) {
    for (auto _ : state) {
        Run run;
        if (!Execute(tool->command, run)) {
            state.SkipWithError("the command failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        state.counters["cpu_%"] = run.cpuPercent;
        state.counters["peak_MB"] = run.peakMegabytes;
        tool->runs.push_back(run);
    }
    state.counters["png_MB"] = double(QFileInfo(QString::fromStdString(tool->output)).size()) / 1e6;
}

void AddTool(const std::string& name, std::vector<std::string> command, const std::string& out) {
    tools.push_back({name, std::move(command), out, {}});
}

// The tools the variables name, each writing its own PNG into PERFDIR.
bool FindTools() {
    const std::string folder = Env("PERFDIR").empty() ? "/tmp/bars-perf" : Env("PERFDIR");
    const std::string job = Env("EXPORT_JOB");
    const QStringList pictures = QString::fromStdString(Env("PICTURES")).split(u' ');
    if (job.empty() || Env("OVRELA_CLI").empty() || Env("PEER_VIPS").empty())
        return false;
    const auto out = [&](const char* name) { return folder + "/out_" + name + ".png"; };
    AddTool("ovrela-cli", {Env("OVRELA_CLI"), "render", job, out("ovrela")}, out("ovrela"));
    std::vector<std::string> vips{Env("PEER_VIPS"), out("vips")};
    for (const QString& picture : pictures)
        vips.push_back(picture.toStdString());
    AddTool("libvips", vips, out("vips"));
    if (!Env("BASELINE_CLI").empty())
        AddTool("ovrela-cli before", {Env("BASELINE_CLI"), "render", job, out("baseline")},
                out("baseline"));
    if (!Env("PEER_IM").empty())
        AddTool("ImageMagick", {Env("PEER_IM"), out("im")}, out("im"));
    return true;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MedianOf(const Tool& tool, double Run::*field) {
    std::vector<double> values;
    for (const Run& run : tool.runs)
        values.push_back(run.*field);
    return Median(values);
}

const Tool* Find(const std::string& name) {
    for (const Tool& tool : tools) {
        if (tool.name == name)
            return &tool;
    }
    return nullptr;
}

qint64 QtPngSize(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return buffer.size();
}

void Verdict(const char* goal, bool met, const std::string& figures) {
    std::printf("%-58s %-8s %s\n", goal, met ? "met" : "NOT MET", figures.c_str());
}

// The medians side by side, then each goal with its figures.
void Report() {
    std::printf("\n%-20s %10s %8s %10s %10s %6s\n", "median of runs", "time s", "CPU %", "peak MB",
                "PNG MB", "runs");
    for (const Tool& tool : tools) {
        std::printf("%-20s %10.2f %8.0f %10.0f %10.2f %6zu\n", tool.name.c_str(),
                    MedianOf(tool, &Run::seconds), MedianOf(tool, &Run::cpuPercent),
                    MedianOf(tool, &Run::peakMegabytes),
                    double(QFileInfo(QString::fromStdString(tool.output)).size()) / 1e6,
                    tool.runs.size());
    }
    const Tool* ours = Find("ovrela-cli");
    const Tool* vips = Find("libvips");
    if (!ours || !vips || ours->runs.empty() || vips->runs.empty())
        return;
    std::printf("\n");
    const double timeRatio = MedianOf(*ours, &Run::seconds) / MedianOf(*vips, &Run::seconds);
    Verdict("time <= 0.8 x libvips", timeRatio <= 0.8, "ratio " + std::to_string(timeRatio));
    const double memoryRatio =
        MedianOf(*ours, &Run::peakMegabytes) / MedianOf(*vips, &Run::peakMegabytes);
    Verdict("peak memory <= libvips", memoryRatio <= 1, "ratio " + std::to_string(memoryRatio));
    const QString ourPng = QString::fromStdString(ours->output);
    const QImage composite(ourPng);
    const double sizeRatio = double(QFileInfo(ourPng).size()) / double(QtPngSize(composite));
    Verdict("PNG <= 1.1 x Qt's default PNG of the same composite", sizeRatio <= 1.1,
            "ratio " + std::to_string(sizeRatio));
    if (const Tool* before = Find("ovrela-cli before")) {
        const QImage earlier(QString::fromStdString(before->output));
        const bool same = !composite.isNull() && composite.convertToFormat(QImage::Format_ARGB32) ==
                                                     earlier.convertToFormat(QImage::Format_ARGB32);
        Verdict("pixels equal the earlier ovrela-cli's", same,
                std::to_string(composite.width()) + " x " + std::to_string(composite.height()));
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!FindTools()) {
        std::fputs("bench_export: run it through bench/export_vs_peers.sh\n", stderr);
        return 2;
    }
    for (Tool& tool : tools) {
        Run warmUp; // fills the page cache and writes the outputs the checks read
        if (!Execute(tool.command, warmUp)) {
            std::fprintf(stderr, "bench_export: %s failed\n", tool.name.c_str());
            return 1;
        }
        benchmark::RegisterBenchmark(tool.name.c_str(), Measure, &tool)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Report();
    return 0;
}
