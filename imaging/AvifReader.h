#pragma once

#include "imaging/ImageCodec.h"

#include <QByteArray>
#include <QSize>

// AVIF pictures (AV1 still images and the first frame of AV1 sequences) read
// with libavif. The picture comes with the turn and mirror its file records as
// an orientation value, so that the program's orientation step applies them
// once; an Exif orientation inside the file is not read, as the file's own
// transformation properties are what it means. A clean aperture is cropped
// to, and colours with an ICC profile are converted to sRGB.

// The picture, upright but for its orientation; a null image when the bytes
// do not decode, their picture is past the pixel memory ceiling, or the coded
// data the file names is not all there.
DecodedImage DecodeAvif(const QByteArray& bytes);

// The size of the picture as the program shows it, from the file's structure
// alone; invalid when that cannot be read.
QSize ReadAvifSize(const QByteArray& bytes);

// The orientation value (1 to 8, as an Exif tag gives it) for a turn of
// quarterTurns quarters anti-clockwise followed, when mirrored, by an exchange
// of the top and bottom (mirrorMode 0) or of the left and right (mirrorMode 1).
quint16 OrientationForTurnAndMirror(int quarterTurns, std::optional<int> mirrorMode);
