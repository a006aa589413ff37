#include "imaging/FastPng.h"

#include "imaging/Platform.h"

#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

namespace {

constexpr quint8 colourTypeRgb = 2;
constexpr quint8 colourTypeRgba = 6;
constexpr quint8 filterUp = 2;
constexpr int compressionLevel = 1;
constexpr qsizetype maxChunkData = 0x7FFFFFFF; // the most one PNG chunk can hold

bool IsOpaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        if (!std::all_of(row, row + image.width(), [](quint32 p) { return p >= 0xFF000000u; }))
            return false;
    }
    return true;
}

// One row in PNG channel order (R, G, B[, A]) from B, G, R, A.
void PackRow(const uchar* from, int width, int channels, uchar* to) {
    for (int x = 0; x < width; ++x, from += 4, to += channels) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        if (channels == 4)
            to[3] = from[3];
    }
}

// Filters rows [first, last) with "Up": each byte minus the byte above it in
// the unfiltered picture. rows holds the filter byte and the data of every row.
void FilterRows(const QImage& image, int channels, int first, int last, uchar* rows) {
    const qsizetype rowBytes = qsizetype(image.width()) * channels;
    std::unique_ptr<uchar[]> above(new uchar[rowBytes]());
    std::unique_ptr<uchar[]> current(new uchar[rowBytes]);
    if (first > 0)
        PackRow(image.constScanLine(first - 1), image.width(), channels, above.get());
    for (int y = first; y < last; ++y) {
        PackRow(image.constScanLine(y), image.width(), channels, current.get());
        uchar* out = rows + qsizetype(y) * (rowBytes + 1);
        out[0] = filterUp;
        for (qsizetype i = 0; i < rowBytes; ++i)
            out[1 + i] = uchar(current[i] - above[i]);
        std::swap(above, current);
    }
}

// Rows filter independently, so each core takes half of them; without a second
// thread the calling one does all.
void FilterOnTwoCores(const QImage& image, int channels, uchar* rows) {
    const int middle = image.height() / 2;
    try {
        std::thread lowerHalf(FilterRows, std::cref(image), channels, middle, image.height(), rows);
        FilterRows(image, channels, 0, middle, rows);
        lowerHalf.join();
    } catch (const std::system_error&) {
        FilterRows(image, channels, 0, image.height(), rows);
    }
}

void PutBigEndian(QByteArray& png, qsizetype at, quint32 value) {
    qToBigEndian(value, png.data() + at);
}

// Fills in the length and CRC of the chunk whose type starts at typeAt and
// whose data follow it.
void SealChunk(QByteArray& png, qsizetype typeAt, qsizetype size) {
    PutBigEndian(png, typeAt - 4, quint32(size));
    const quint32 crc = libdeflate_crc32(0, png.constData() + typeAt, size_t(size) + 4);
    PutBigEndian(png, typeAt + 4 + size, crc);
}

void WriteHeader(char* ihdr, int width, int height, quint8 colourType) {
    qToBigEndian(quint32(width), ihdr);
    qToBigEndian(quint32(height), ihdr + 4);
    ihdr[8] = 8; // bits per channel
    ihdr[9] = char(colourType);
    ihdr[10] = ihdr[11] = ihdr[12] = 0; // deflate, adaptive filters, no interlace
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

} // namespace

QByteArray EncodeFastPng(const QImage& source) {
    if (source.isNull())
        return {};
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    const bool opaque = IsOpaque(image);
    const int channels = opaque ? 3 : 4;
    const size_t rowBytes = size_t(image.width()) * channels + 1;
    const size_t rawSize = rowBytes * size_t(image.height());
    std::unique_ptr<uchar[]> rows(new (std::nothrow) uchar[rawSize]);
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(compressionLevel));
    if (!rows || !compressor)
        return {};
    os::AdviseHugePages(rows.get(), rawSize);

    FilterOnTwoCores(image, channels, rows.get());

    // One IDAT chunk holds the whole stream, compressed straight into place.
    constexpr qsizetype idatData = 8 + 25 + 8;
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawSize);
    if (bound > size_t(maxChunkData))
        return {};
    QByteArray png(idatData + qsizetype(bound) + 4 + 12, Qt::Uninitialized);
    os::AdviseHugePages(png.data(), size_t(png.size()));
    const size_t packedSize = libdeflate_zlib_compress(compressor.get(), rows.get(), rawSize,
                                                       png.data() + idatData, bound);
    rows.reset();
    if (packedSize == 0)
        return {};
    png.truncate(idatData + qsizetype(packedSize) + 4 + 12);

    std::memcpy(png.data(), "\x89PNG\r\n\x1a\n", 8);
    std::memcpy(png.data() + 12, "IHDR", 4);
    WriteHeader(png.data() + 16, image.width(), image.height(),
                opaque ? colourTypeRgb : colourTypeRgba);
    SealChunk(png, 12, 13);
    std::memcpy(png.data() + idatData - 4, "IDAT", 4);
    SealChunk(png, idatData - 4, qsizetype(packedSize));
    const qsizetype end = idatData + qsizetype(packedSize) + 4;
    std::memcpy(png.data() + end + 4, "IEND", 4);
    SealChunk(png, end + 4, 0);
    return png;
}
