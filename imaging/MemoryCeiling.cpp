#include "imaging/MemoryCeiling.h"

#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

constexpr qint64 bytesPerPixel = 4;
constexpr qint64 bytesPerMegabyte = 1024 * 1024;

// Read by decodes on any thread, written at start and from the settings.
std::atomic<qint64> ceiling = defaultPixelMemoryCeiling;

// The decoders count whole megabytes: rounded up, so that our own exact check
// decides.
void TellDecoders(qint64 bytes) {
    const qint64 megabytes = std::max<qint64>((bytes + bytesPerMegabyte - 1) / bytesPerMegabyte, 1);
    QImageReader::setAllocationLimit(int(std::min<qint64>(megabytes, INT_MAX)));
}

} // namespace

qint64 PixelMemoryCeiling() {
    return ceiling.load(std::memory_order_relaxed);
}

void SetPixelMemoryCeiling(qint64 bytes) {
    ceiling.store(std::max<qint64>(bytes, 0), std::memory_order_relaxed);
    TellDecoders(bytes);
}

qint64 PixelMemoryCeilingFromMegabytes(qint64 megabytes) {
    constexpr qint64 most = std::numeric_limits<qint64>::max() / bytesPerMegabyte;
    return megabytes < 1 ? defaultPixelMemoryCeiling : std::min(megabytes, most) * bytesPerMegabyte;
}

bool FitsPixelMemory(double width, double height) {
    if (!(width >= 1 && height >= 1)) // also false for NaN
        return false;
    return width * height * bytesPerPixel <= double(PixelMemoryCeiling());
}

void TellDecodersTheCeilingOnce() {
    static std::once_flag once;
    std::call_once(once, [] { TellDecoders(PixelMemoryCeiling()); });
}
