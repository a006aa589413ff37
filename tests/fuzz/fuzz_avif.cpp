#include "FormatReaderTarget.h"

#include "imaging/AvifReader.h"

// Reads the bytes as an AVIF file with our reader.

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitializeFormatReaderTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzFormatReader(data, size, ReadAvifSize, DecodeAvif);
}
