#pragma once

#include <QImage>
#include <QSize>

// A new image whose pixels are not set yet; null when it cannot be made. The
// first write to each memory page costs more than the pixel work on it, so the
// image asks for large pages before anything touches it.
QImage NewLargeImage(QSize size, QImage::Format format);
