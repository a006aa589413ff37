#include "FuzzInput.h"

#include "exchange/FileGroupDescriptor.h"

// Reads the bytes as the file-group descriptor of virtual files on the
// clipboard or in a drop.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto names = ParseFileGroupDescriptor(FuzzBytes(data, size));
    constexpr std::size_t descriptorSize = 592;
    if (names && std::size_t(names->size()) * descriptorSize > size)
        __builtin_trap(); // more names than the bytes can hold
    return 0;
}
