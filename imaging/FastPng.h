#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

// Encodes a picture as PNG several times faster than the encoder's defaults, at
// a similar size: every row takes the "Up" filter (rows are filtered on both
// cores), and a fast deflate compresses the result. Opaque pictures are stored
// as RGB, others as RGBA, both 8 bits a channel. Empty on failure.
QByteArray EncodeFastPng(const QImage& image);

// Decodes the kind of PNG file EncodeFastPng writes, several times faster than
// the general decoder: 8 bits a channel, RGB or RGBA, not interlaced, with any
// row filters and no chunk that could change the pixels (only text, time and
// pixel size may come along). The result is the general decoder's, converted to
// QImage::Format_ARGB32. A null image for any other or damaged file, which the
// general decoder must then take.
QImage DecodeFastPng(QByteArrayView png);
