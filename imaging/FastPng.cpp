#include "imaging/FastPng.h"

#include "imaging/ImageCodec.h"
#include "imaging/LargeImage.h"
#include "imaging/Platform.h"
#include "imaging/SizeFloor.h"

#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr quint8 colourTypeRgb = 2;
constexpr quint8 colourTypeRgba = 6;
constexpr quint8 filterUp = 2;
constexpr int compressionLevel = 1;
constexpr qsizetype maxChunkData = 0x7FFFFFFF; // the most one PNG chunk can hold
constexpr QByteArrayView signature("\x89PNG\r\n\x1a\n", 8);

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

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The general decoder refuses sides longer than this.
constexpr quint32 maxSide = 1000000;

// What the fast decoder needs to know of a file: the picture's size, its
// channels and the pieces of its compressed stream.
struct PngLayout {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<QByteArrayView> stream;
};

quint32 BigEndianAt(const char* bytes) {
    return qFromBigEndian<quint32>(bytes);
}

bool ReadHeader(QByteArrayView ihdr, PngLayout& layout) {
    if (ihdr.size() != 13)
        return false;
    const quint32 width = BigEndianAt(ihdr.data());
    const quint32 height = BigEndianAt(ihdr.data() + 4);
    const auto field = [&](int at) { return quint8(ihdr[at]); };
    if (width == 0 || height == 0 || width > maxSide || height > maxSide || field(8) != 8 ||
        (field(9) != colourTypeRgb && field(9) != colourTypeRgba) || field(10) != 0 ||
        field(11) != 0 || field(12) != 0 || !IsDecodableSize(QSize(int(width), int(height))))
        return false;
    layout.width = int(width);
    layout.height = int(height);
    layout.channels = field(9) == colourTypeRgb ? 3 : 4;
    return true;
}

// Chunks that leave the pixels as they are: text, time and pixel size.
bool IsHarmless(QByteArrayView type) {
    return type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "tIME" || type == "pHYs";
}

// Walks the chunks, checking every length and checksum: the header first, the
// stream in consecutive IDAT chunks, then the end. False for anything else.
bool ReadLayout(QByteArrayView png, PngLayout& layout) {
    if (!png.startsWith(signature))
        return false;
    qsizetype at = signature.size();
    bool streamEnded = false;
    for (bool first = true;; first = false) {
        if (png.size() - at < 12)
            return false;
        const quint32 length = BigEndianAt(png.data() + at);
        if (length > quint64(png.size() - at - 12))
            return false;
        const QByteArrayView type = png.sliced(at + 4, 4);
        const QByteArrayView data = png.sliced(at + 8, length);
        if (libdeflate_crc32(0, type.data(), length + 4) != BigEndianAt(data.data() + length))
            return false;
        at += 12 + qsizetype(length);
        if (first != (type == "IHDR"))
            return false;
        if (type == "IHDR") {
            if (!ReadHeader(data, layout))
                return false;
        } else if (type == "IDAT") {
            if (streamEnded)
                return false;
            layout.stream.push_back(data);
        } else if (type == "IEND") {
            return !layout.stream.empty();
        } else if (!IsHarmless(type)) {
            return false;
        } else {
            streamEnded = !layout.stream.empty();
        }
    }
}

// Inflates the whole stream into exactly size bytes; false when it holds more,
// less or anything after its end.
bool Inflate(const std::vector<QByteArrayView>& pieces, uchar* out, size_t size) {
    QByteArray joined;
    QByteArrayView stream = pieces.front();
    if (pieces.size() > 1) {
        for (const QByteArrayView piece : pieces)
            joined.append(piece);
        stream = joined;
    }
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    size_t used = 0;
    return decompressor &&
           libdeflate_zlib_decompress_ex(decompressor.get(), stream.data(), size_t(stream.size()),
                                         out, size, &used, nullptr) == LIBDEFLATE_SUCCESS &&
           used == size_t(stream.size());
}

uchar Paeth(int left, int above, int aboveLeft) {
    const int guess = left + above - aboveLeft;
    const int toLeft = std::abs(guess - left);
    const int toAbove = std::abs(guess - above);
    const int toAboveLeft = std::abs(guess - aboveLeft);
    if (toLeft <= toAbove && toLeft <= toAboveLeft)
        return uchar(left);
    return uchar(toAbove <= toAboveLeft ? above : aboveLeft);
}

// Undoes the filter of one row of n bytes; pixels are step bytes apart. above
// is the unfiltered row before it (zeros for the first).
bool UnfilterRow(uchar filter, const uchar* in, const uchar* above, uchar* out, size_t n,
                 size_t step) {
    const auto left = [&](size_t i) { return i >= step ? out[i - step] : 0; };
    const auto aboveLeft = [&](size_t i) { return i >= step ? above[i - step] : 0; };
    switch (filter) {
    case 0:
        std::memcpy(out, in, n);
        return true;
    case 1:
        for (size_t i = 0; i < n; ++i)
            out[i] = uchar(in[i] + left(i));
        return true;
    case filterUp:
        for (size_t i = 0; i < n; ++i)
            out[i] = uchar(in[i] + above[i]);
        return true;
    case 3:
        for (size_t i = 0; i < n; ++i)
            out[i] = uchar(in[i] + (left(i) + above[i]) / 2);
        return true;
    case 4:
        for (size_t i = 0; i < n; ++i)
            out[i] = uchar(in[i] + Paeth(left(i), above[i], aboveLeft(i)));
        return true;
    default:
        return false;
    }
}

void UnpackRow(const uchar* from, int width, int channels, QRgb* to) {
    if (channels == 3) {
        for (int x = 0; x < width; ++x, from += 3)
            to[x] = qRgb(from[0], from[1], from[2]);
    } else {
        for (int x = 0; x < width; ++x, from += 4)
            to[x] = qRgba(from[0], from[1], from[2], from[3]);
    }
}

// Unfilters the rows of raw, one after another, into the picture. Row y of the
// picture may overwrite row y of raw and no later one.
bool UnfilterRows(const uchar* raw, const PngLayout& layout, QImage& image) {
    const size_t n = size_t(layout.width) * size_t(layout.channels);
    std::vector<uchar> above(n, 0);
    std::vector<uchar> row(n);
    for (int y = 0; y < layout.height; ++y, raw += n + 1) {
        if (!UnfilterRow(raw[0], raw + 1, above.data(), row.data(), n, size_t(layout.channels)))
            return false;
        UnpackRow(row.data(), layout.width, layout.channels,
                  reinterpret_cast<QRgb*>(image.scanLine(y)));
        std::swap(above, row);
    }
    return true;
}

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

    std::memcpy(png.data(), signature.data(), size_t(signature.size()));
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

QImage DecodeFastPng(QByteArrayView png) {
    PngLayout layout;
    if (!ReadLayout(png, layout))
        return {};
    // A stream far too short for the rows would leave most of the picture
    // allocated for nothing.
    if (const auto floor = SmallestCompleteFile(png); !floor || png.size() < *floor)
        return {};
    QImage image = NewLargeImage(QSize(layout.width, layout.height), QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    const size_t rawSize =
        (size_t(layout.width) * size_t(layout.channels) + 1) * size_t(layout.height);
    // RGB rows are shorter than the picture's, so they inflate into the end of
    // the picture itself: unpacking row y then reaches no further than row y.
    std::unique_ptr<uchar[]> rgba;
    uchar* raw = nullptr;
    if (layout.channels == 3) {
        raw = image.bits() + (size_t(image.sizeInBytes()) - rawSize);
    } else {
        rgba.reset(new (std::nothrow) uchar[rawSize]);
        if (!rgba)
            return {};
        os::AdviseHugePages(rgba.get(), rawSize);
        raw = rgba.get();
    }
    if (!Inflate(layout.stream, raw, rawSize) || !UnfilterRows(raw, layout, image))
        return {};
    return image;
}
