/*
 * Allocates image and array memory and asks the OS for large pages before the first write.
 */
#include "imaging/LargeImage.h"

#include "imaging/Platform.h"

#include <algorithm>
#include <cstdlib>

QImage NewLargeImage(QSize size, QImage::Format format) {
    QImage image(size, format);
    if (!image.isNull())
        os::AdviseHugePages(image.bits(), size_t(image.sizeInBytes()));
    return image;
}

void FreeLarge::operator()(void* memory) const {
    std::free(memory);
}

void* AllocateLarge(std::size_t bytes) {
    constexpr std::size_t page = std::size_t(2) << 20;
    // A zero request still takes one byte.
    if (bytes < page / 2)
        return std::malloc(std::max<std::size_t>(bytes, 1));
    if (bytes > SIZE_MAX - page)
        return nullptr;
    // Whole large pages, so that the advice covers every byte.
    const std::size_t rounded = (bytes + page - 1) / page * page;
    void* memory = std::aligned_alloc(page, rounded);
    if (memory)
        os::AdviseHugePages(memory, rounded);
    return memory;
}
