#include "FuzzInput.h"

#include "imaging/BitmapHolder.h"
#include "imaging/JpegBlockMeans.h"
#include "imaging/MemoryCeiling.h"
#include "imaging/Prefetcher.h"
#include "imaging/ReducedDecode.h"

#include <QCoreApplication>

// Decodes the bytes as a picture file added to a project (turned upright by
// its orientation tag) and as a store file, then makes the 24-bit copy an
// export makes; and as a JPEG's means of its blocks, read in three parts, the
// stand-in of an added photo.

namespace {

// At most a megapixel for each input: decoding and storing 16 megapixels took a
// good part of a second under the sanitizers, and inputs that claim the most
// the ceiling allows are what the fuzzer breeds. The checks are the same at
// any ceiling.
constexpr qint64 fuzzCeiling = qint64(4) << 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv); // the decoders are plugins
    SetPixelMemoryCeiling(fuzzCeiling);
    SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = FuzzBytes(data, size);
    bool upright = false;
    if (const BitmapPtr picture = DecodeImageBytes(bytes, upright)) {
        if (!FitsPixelMemory(picture->Bitmap().size()))
            __builtin_trap(); // a picture past the ceiling got through
        CBitmapHolder rgb;
        rgb.CopyRgb24From(picture->Bitmap());
    }
    if (const BitmapPtr stored = DecodeStoreBytes(bytes); stored && !stored->HasBitmap())
        __builtin_trap();
    if (const auto means = DecodeJpegBlockMeans(bytes, 3);
        means && means->image.size() != ReducedSize(means->fullSize, 8))
        __builtin_trap();
    return 0;
}
