#include "FuzzInput.h"

#include "exchange/LayerBlock.h"
#include "imaging/CacheMan.h"
#include "imaging/MemoryCeiling.h"

#include <QCoreApplication>

// Reads the bytes as a layer block from the clipboard or a drop, in both
// modes, and measures the layers it gives.

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    SetPixelMemoryCeiling(qint64(64) << 20); // bounded work for each input
    SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray block = FuzzBytes(data, size);
    auto cacheMan = std::make_shared<CCacheMan>(CCacheMan::BudgetFromMegabytes(64));
    qint64 width = 0;
    for (const bool internal : {false, true}) {
        if (const auto layers = ReadLayerBlock(block, cacheMan, internal)) {
            for (const LayerPtr& layer : *layers)
                width += layer->GetBounds().width();
        }
    }
    return width == -1; // keeps the measuring from being optimised away
}
