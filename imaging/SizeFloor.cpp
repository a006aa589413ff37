#include "imaging/SizeFloor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Bounds-checked big-endian reads.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : bytes(bytes) {}

    std::optional<quint32> Read(qsizetype at, int size) const {
        if (at < 0 || at > bytes.size() - size)
            return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | quint8(bytes[at + i]);
        return value;
    }

private:
    QByteArrayView bytes;
};

qint64 CeilDiv(qint64 a, qint64 b) {
    return (a + b - 1) / b;
}

// The PNG's rows as the filter step gives them to deflate, without
// interlacing (which only adds to them).
std::optional<qint64> PngFloor(const Reader& png) {
    constexpr qsizetype header = 16; // signature, then IHDR's length and type
    constexpr qint64 deflateBestRatio = 1032;
    const auto width = png.Read(header, 4);
    const auto height = png.Read(header + 4, 4);
    const auto depth = png.Read(header + 8, 1);
    const auto colourType = png.Read(header + 9, 1);
    if (!width || !height || !depth || !colourType)
        return std::nullopt;
    int channels = 0;
    switch (*colourType) {
    case 0: // grey
    case 3: // palette
        channels = 1;
        break;
    case 2: // RGB
        channels = 3;
        break;
    case 4: // grey and alpha
        channels = 2;
        break;
    case 6: // RGBA
        channels = 4;
        break;
    default:
        return std::nullopt;
    }
    // Sizes below 2^32 and a depth below 256 can make rows whose total passes
    // 64 bits, though not the floor (at most about 2^61); a double is exact
    // enough for comparing with a file's size.
    const double rowBytes = 1 + std::ceil(double(*width) * channels * double(*depth) / 8);
    return qint64(std::ceil(double(*height) * rowBytes / deflateBestRatio));
}

// The frame header's blocks: every component is coded in blocks of 8 x 8 of
// its own samples. A scan may code fewer than all components, so only the
// smallest is sure to be there. Sequential Huffman coding needs at least a
// bit for the DC difference and one for the end of the block; progressive
// coding can end runs of blocks at once, but the first DC scan still needs a
// bit for each block.
std::optional<qint64> JpegFloor(const Reader& jpeg, qsizetype frame, int bitsPerBlock) {
    const auto height = jpeg.Read(frame + 1, 2);
    const auto width = jpeg.Read(frame + 3, 2);
    const auto count = jpeg.Read(frame + 5, 1);
    if (!height || !width || !count || *height == 0 || *width == 0 || *count == 0)
        return std::nullopt;
    std::vector<quint32> samplings; // horizontal factor in the high nibble
    quint32 maxH = 1, maxV = 1;
    for (quint32 i = 0; i < *count; ++i) {
        const auto sampling = jpeg.Read(frame + 6 + 3 * i + 1, 1);
        if (!sampling)
            return std::nullopt;
        samplings.push_back(*sampling);
        maxH = std::max(maxH, *sampling >> 4);
        maxV = std::max(maxV, *sampling & 15);
    }
    qint64 fewestBlocks = -1;
    for (const quint32 sampling : samplings) {
        const qint64 h = std::max(sampling >> 4, 1u), v = std::max(sampling & 15, 1u);
        const qint64 columns = CeilDiv(CeilDiv(qint64(*width) * h, maxH), 8);
        const qint64 rows = CeilDiv(CeilDiv(qint64(*height) * v, maxV), 8);
        if (fewestBlocks < 0 || columns * rows < fewestBlocks)
            fewestBlocks = columns * rows;
    }
    return fewestBlocks * bitsPerBlock / 8;
}

// Walks the segments before the first scan to the frame header.
std::optional<qint64> JpegFloor(const Reader& jpeg) {
    qsizetype at = 2;
    while (true) {
        const auto marker = jpeg.Read(at, 2);
        if (!marker || *marker >> 8 != 0xFF)
            return std::nullopt;
        const quint32 code = *marker & 0xFF;
        if (code == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) { // no length
            at += 2;
            continue;
        }
        if (code == 0xC0 || code == 0xC1)
            return JpegFloor(jpeg, at + 4, 2);
        if (code == 0xC2)
            return JpegFloor(jpeg, at + 4, 1);
        // Any other frame (lossless, hierarchical, arithmetic coding), a scan
        // or the end before a frame: no floor.
        if ((code >= 0xC3 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) ||
            code == 0xDA || code == 0xD9)
            return std::nullopt;
        const auto length = jpeg.Read(at + 2, 2);
        if (!length || *length < 2)
            return std::nullopt;
        at += 2 + qsizetype(*length);
    }
}

bool IsPng(QByteArrayView bytes) {
    return bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8));
}

} // namespace

std::optional<qint64> SmallestCompleteFile(QByteArrayView bytes) {
    const Reader reader(bytes);
    if (IsPng(bytes) && bytes.size() >= 16 && bytes.sliced(12, 4) == QByteArrayView("IHDR"))
        return PngFloor(reader);
    if (bytes.startsWith(QByteArrayView("\xFF\xD8", 2)))
        return JpegFloor(reader);
    return std::nullopt;
}

bool PngChunksFit(QByteArrayView bytes) {
    if (!IsPng(bytes))
        return true;
    const Reader reader(bytes);
    constexpr qint64 lengthTypeAndCrc = 12;
    qint64 at = 8;
    while (at < bytes.size()) {
        const auto length = reader.Read(at, 4);
        const auto type = reader.Read(at + 4, 4);
        if (!length || !type)
            return true; // the decoder reports the cut itself
        constexpr quint32 imageData = 0x49444154, end = 0x49454E44; // "IDAT", "IEND"
        if (*type == end)
            return true;
        if (*type != imageData && at + lengthTypeAndCrc + *length > bytes.size())
            return false;
        at += lengthTypeAndCrc + *length;
    }
    return true;
}

std::optional<QSize> PngHeaderSize(QByteArrayView head) {
    if (!IsPng(head))
        return std::nullopt;
    const Reader reader(head);
    const auto width = reader.Read(16, 4);
    const auto height = reader.Read(20, 4);
    // Lengths past 2^31 - 1 are not PNG; they would turn negative as int.
    constexpr quint32 largest = 0x7FFFFFFF;
    if (head.size() < 16 || head.sliced(12, 4) != QByteArrayView("IHDR") || !width || !height ||
        *width > largest || *height > largest)
        return QSize();
    return QSize(int(*width), int(*height));
}
