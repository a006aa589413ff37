/*
 * Runs the work over bands of 32 rows taken from one shared atomic counter: the calling thread and
 * up to 15 helper threads each take the next unclaimed band until the counter passes rows. The
 * number of threads is bounded both by the hardware concurrency (clamped to 1 to 16) and by the
 * number of bands.
 */
#include "compare/RowBands.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int rowsPerBand = 32;
constexpr unsigned maxThreads = 16;

} // namespace

void ForEachRowBand(int rows, const std::function<void(int first, int last)>& work) {
    if (rows <= 0)
        return;
    std::atomic<int> next{0};
    const auto takeBands = [&] {
        for (int first = next.fetch_add(rowsPerBand); first < rows;
             first = next.fetch_add(rowsPerBand))
            work(first, std::min(first + rowsPerBand, rows));
    };
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, maxThreads);
    // For example, 100 rows on 8 cores give min(8, 100 / 32 + 1) - 1 = 3 helpers, so four threads
    // share the bands starting at rows 0, 32, 64 and 96.
    const unsigned helpers = std::min<unsigned>(cores, unsigned(rows / rowsPerBand + 1)) - 1;
    std::vector<std::thread> threads;
    try {
        for (unsigned i = 0; i < helpers; ++i)
            threads.emplace_back(takeBands);
    } catch (const std::system_error&) {
        // Whatever threads started share the rows with this one.
    }
    takeBands();
    for (std::thread& thread : threads)
        thread.join();
}
