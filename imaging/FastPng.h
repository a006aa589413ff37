#pragma once

#include <QByteArray>
#include <QImage>

// Encodes a picture as PNG several times faster than the encoder's defaults, at
// a similar size: every row takes the "Up" filter (rows are filtered on both
// cores), and a fast deflate compresses the result. Opaque pictures are stored
// as RGB, others as RGBA, both 8 bits a channel. Empty on failure.
QByteArray EncodeFastPng(const QImage& image);
