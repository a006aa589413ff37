#include "imaging/LargeImage.h"

#include "imaging/Platform.h"

QImage NewLargeImage(QSize size, QImage::Format format) {
    QImage image(size, format);
    if (!image.isNull())
        os::AdviseHugePages(image.bits(), size_t(image.sizeInBytes()));
    return image;
}
