#pragma once

#include "FuzzInput.h"

#include "imaging/BitmapHolder.h"
#include "imaging/ImageCodec.h"
#include "imaging/MemoryCeiling.h"

#include <QSize>

// What the targets of the picture formats with a reader of our own share:
// the size read from the structure alone, then the picture, turned upright
// as the program turns it, never past the ceiling.

// At most a megapixel for each input, as for the picture target: the checks
// are the same at any ceiling.
inline void InitializeFormatReaderTarget() {
    SetPixelMemoryCeiling(qint64(4) << 20);
    SilenceQtMessages();
}

inline int FuzzFormatReader(const std::uint8_t* data, std::size_t size,
                            QSize (*readSize)(const QByteArray&),
                            DecodedImage (*decode)(const QByteArray&)) {
    const QByteArray bytes = FuzzBytes(data, size);
    readSize(bytes);
    DecodedImage decoded = decode(bytes);
    if (decoded.image.isNull())
        return 0;
    if (!FitsPixelMemory(decoded.image.size()))
        __builtin_trap(); // a picture past the ceiling got through
    CBitmapHolder holder;
    if (!holder.CopyUprightFrom(std::move(decoded.image), decoded.orientation.value_or(1)))
        __builtin_trap();
    return 0;
}
