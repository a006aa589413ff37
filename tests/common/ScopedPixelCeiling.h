#pragma once

#include "imaging/MemoryCeiling.h"

namespace fixtures {

// Lowers the program's pixel memory ceiling for a test and restores it after.
class ScopedPixelCeiling {
public:
    explicit ScopedPixelCeiling(qint64 bytes) : before(PixelMemoryCeiling()) {
        SetPixelMemoryCeiling(bytes);
    }
    ~ScopedPixelCeiling() { SetPixelMemoryCeiling(before); }
    ScopedPixelCeiling(const ScopedPixelCeiling&) = delete;
    ScopedPixelCeiling& operator=(const ScopedPixelCeiling&) = delete;

private:
    qint64 before;
};

} // namespace fixtures
