#pragma once

#include "imaging/ImageCodec.h"

#include <QByteArray>
#include <QSize>

// JPEG XL pictures (bare code streams and files in the container, the first
// frame of an animation) read with libjxl. The picture comes with the
// orientation its code stream records, so that the program's orientation step
// applies it once; an Exif box repeats it and is not read. Colours are
// delivered in sRGB: pictures coded in the format's own absolute colour space
// are rendered into it by the decoder, and pictures kept in their original
// space with an ICC profile are converted.

// The picture, upright but for its orientation; a null image when the bytes
// do not decode, are cut short, or their picture is past the pixel memory
// ceiling.
DecodedImage DecodeJxl(const QByteArray& bytes);

// The size of the picture as the program shows it, from the code stream's
// header alone; invalid when that cannot be read.
QSize ReadJxlSize(const QByteArray& bytes);
