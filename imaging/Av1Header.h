#pragma once

#include <QByteArrayView>
#include <QSize>

#include <optional>

// The largest frame an AV1 stream's sequence header allows, read from the
// first sequence header among the OBUs; nothing when there is none or it does
// not read. libavif takes an image's size from its container's 'ispe' box and
// lends the decoder's planes to a picture of that size, so the two must agree
// before anything reads those planes.
std::optional<QSize> Av1MaxFrameSize(QByteArrayView obus);
