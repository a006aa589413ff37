// `ovrela-cli compare` of two 6000 x 4000 photos with the highlight picture,
// side by side with odiff (with its diff picture) and ImageMagick's
// `compare -metric AE`, one process per run. compare_vs_peers.sh installs the
// peers, makes the photos and sets the variables:
//
//   OVRELA_CLI    the ovrela-cli under test     PHOTO_A, PHOTO_B  the two photos
//   PEER_ODIFF    odiff's binary                PERFDIR           where outputs go
//   PEER_IM       ImageMagick's compare, optional
//
// Each run is timed from start to exit (wall clock); memory is the peak
// resident size the kernel reports. After the runs a table gives the medians
// and whether each goal holds.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct Run {
    double seconds = 0;
    double peakMegabytes = 0;
};

struct Tool {
    std::string name;
    std::vector<std::string> command;
    std::set<int> success; // exit statuses of a run that worked, match or not
    std::vector<Run> runs;
};

std::vector<Tool> tools;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Runs the command to its end with standard output and error silenced; false
// when it cannot start or ends with a status that is not a success.
bool Execute(const Tool& tool, Run& run) {
    std::vector<char*> argv;
    for (const std::string& arg : tool.command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (std::freopen("/dev/null", "w", stdout) && std::freopen("/dev/null", "w", stderr))
            execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return false;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMegabytes = double(usage.ru_maxrss) / 1024;
    return WIFEXITED(status) && tool.success.count(WEXITSTATUS(status)) > 0;
}

void Measure(benchmark::State& state, Tool* tool) {
    for (auto _ : state) {
        Run run;
        if (!Execute(*tool, run)) {
            state.SkipWithError("the command failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        state.counters["peak_MB"] = run.peakMegabytes;
        tool->runs.push_back(run);
    }
}

bool FindTools() {
    const std::string folder = Env("PERFDIR").empty() ? "/tmp/compare-perf" : Env("PERFDIR");
    const std::string a = Env("PHOTO_A");
    const std::string b = Env("PHOTO_B");
    if (a.empty() || b.empty() || Env("OVRELA_CLI").empty() || Env("PEER_ODIFF").empty())
        return false;
    tools.push_back({"ovrela-cli",
                     {Env("OVRELA_CLI"), "compare", a, b, "--diff", folder + "/diff_ovrela.png"},
                     {0, 1},
                     {}});
    // odiff: 22 when the pictures differ.
    tools.push_back({"odiff", {Env("PEER_ODIFF"), a, b, folder + "/diff_odiff.png"}, {0, 22}, {}});
    if (!Env("PEER_IM").empty())
        tools.push_back(
            {"ImageMagick AE", {Env("PEER_IM"), "-metric", "AE", a, b, "null:"}, {0, 1}, {}});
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
        if (tool.name == name && !tool.runs.empty())
            return &tool;
    }
    return nullptr;
}

void Verdict(const char* goal, double ratio, double limit) {
    std::printf("%-44s %-8s ratio %.3f\n", goal, ratio <= limit ? "met" : "NOT MET", ratio);
}

void Report() {
    std::printf("\n%-20s %10s %10s %6s\n", "median of runs", "time s", "peak MB", "runs");
    for (const Tool& tool : tools)
        std::printf("%-20s %10.3f %10.0f %6zu\n", tool.name.c_str(), MedianOf(tool, &Run::seconds),
                    MedianOf(tool, &Run::peakMegabytes), tool.runs.size());
    const Tool* ours = Find("ovrela-cli");
    if (!ours)
        return;
    std::printf("\n");
    if (const Tool* odiff = Find("odiff")) {
        Verdict("time <= 1.0 x odiff",
                MedianOf(*ours, &Run::seconds) / MedianOf(*odiff, &Run::seconds), 1.0);
        Verdict("peak memory <= odiff",
                MedianOf(*ours, &Run::peakMegabytes) / MedianOf(*odiff, &Run::peakMegabytes), 1.0);
    }
    if (const Tool* im = Find("ImageMagick AE"))
        Verdict("time <= 0.3 x ImageMagick compare -metric AE",
                MedianOf(*ours, &Run::seconds) / MedianOf(*im, &Run::seconds), 0.3);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!FindTools()) {
        std::fputs("bench_compare: run it through bench/compare_vs_peers.sh\n", stderr);
        return 2;
    }
    for (Tool& tool : tools) {
        Run warmUp; // fills the page cache and writes the outputs
        if (!Execute(tool, warmUp)) {
            std::fprintf(stderr, "bench_compare: %s failed\n", tool.name.c_str());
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
