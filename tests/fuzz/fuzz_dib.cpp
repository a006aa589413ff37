#include "FuzzInput.h"

#include "exchange/Dib.h"

// Decodes the bytes as a bitmap from the clipboard.

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray dib = FuzzBytes(data, size);
    const auto offset = DibBitsOffset(dib);
    if (offset && (*offset < 0 || *offset > dib.size()))
        __builtin_trap(); // the bits must start within the data
    const QImage image = DecodeDib(dib);
    return image.isNull() ? 0 : image.width() == 0;
}
