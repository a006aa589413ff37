#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

// A new image whose pixels are not set yet; null when it cannot be made. The
// first write to each memory page costs more than the pixel work on it, so the
// image asks for large pages before anything touches it.
QImage NewLargeImage(QSize size, QImage::Format format);

// Frees what AllocateLarge gave.
struct FreeLarge {
    void operator()(void* memory) const;
};
template <class T> using LargeArray = std::unique_ptr<T[], FreeLarge>;

// Memory for bytes bytes, not set, in large pages as a large image's from a
// mebibyte on, which costs at most twice the memory; null when it cannot be
// had.
void* AllocateLarge(std::size_t bytes);

// count values of a plain type, not set, in large pages.
template <class T> LargeArray<T> NewLargeArray(std::size_t count) {
    static_assert(std::is_trivial_v<T>);
    if (count > SIZE_MAX / sizeof(T))
        return nullptr;
    return LargeArray<T>(static_cast<T*>(AllocateLarge(count * sizeof(T))));
}
