#pragma once

#include "imaging/ImageCodec.h"

#include <QByteArray>
#include <QSize>

// HEIF and HEIC pictures (the primary picture of the file, so the first of a
// burst or a sequence) read with libheif. libheif crops, turns and mirrors the
// picture as its file's transformation properties say, which is what the file
// means; an Exif orientation inside the file repeats them and is not read.
// Colours with an ICC profile are converted to sRGB, and deeper samples are
// brought to 8 bits.

// The upright picture; a null image when the bytes do not decode, their
// picture is past the pixel memory ceiling, or the coded data the file names
// is not all there.
DecodedImage DecodeHeif(const QByteArray& bytes);

// The size of the picture as the program shows it, from the file's structure
// alone; invalid when that cannot be read.
QSize ReadHeifSize(const QByteArray& bytes);
