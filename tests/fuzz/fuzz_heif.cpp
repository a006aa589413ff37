#include "FuzzInput.h"

#include "imaging/BitmapHolder.h"
#include "imaging/HeifReader.h"
#include "imaging/MemoryCeiling.h"

// Reads the bytes as a HEIF or HEIC file with our reader: its size from the structure
// alone, then the picture, turned upright as the program turns it.

namespace {

// At most a megapixel for each input, as for the picture target: the checks
// are the same at any ceiling.
constexpr qint64 fuzzCeiling = qint64(4) << 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetPixelMemoryCeiling(fuzzCeiling);
    SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = FuzzBytes(data, size);
    ReadHeifSize(bytes);
    DecodedImage decoded = DecodeHeif(bytes);
    if (decoded.image.isNull())
        return 0;
    if (!FitsPixelMemory(decoded.image.size()))
        __builtin_trap(); // a picture past the ceiling got through
    CBitmapHolder holder;
    if (!holder.CopyUprightFrom(std::move(decoded.image), decoded.orientation.value_or(1)))
        __builtin_trap();
    return 0;
}
