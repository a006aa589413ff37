#include "FormatReaderTarget.h"

#include "imaging/HeifReader.h"

// Reads the bytes as a HEIF or HEIC file with our reader.

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitializeFormatReaderTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzFormatReader(data, size, ReadHeifSize, DecodeHeif);
}
