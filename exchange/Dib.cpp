#include "exchange/Dib.h"

#include "imaging/ImageCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <cstring>

namespace {

constexpr qint64 infoHeaderSize = 40;
constexpr qint64 fileHeaderSize = 14;
constexpr uint32_t compressionRgb = 0;
constexpr uint32_t compressionBitFields = 3;
// Run-length bits hold at most this many pixels a byte in any real picture.
constexpr qint64 maxPixelsPerCompressedByte = 128;

template <class T> T Field(const QByteArray& bytes, qsizetype offset) {
    T value;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return qFromLittleEndian(value);
}

qint64 ColorTableEntries(uint16_t bitCount, uint32_t compression, uint32_t usedColors) {
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return usedColors != 0 ? usedColors : 16;
    case 8:
        return usedColors != 0 ? usedColors : 256;
    case 16:
    case 32:
        if (compression == compressionBitFields)
            return 3 + qint64(usedColors);
        return compression == compressionRgb ? usedColors : 0;
    case 24:
        return usedColors;
    default:
        return 0;
    }
}

// Uncompressed bits must cover every row the header claims, and compressed
// bits must be enough for the picture at a generous ratio: a short block would
// otherwise be filled in by the decoder at the size it claims.
bool BitsArePlausible(const QByteArray& dib, qint64 bitsOffset) {
    const qint64 width = Field<int32_t>(dib, 4);
    const qint64 height = qAbs(qint64(Field<int32_t>(dib, 8)));
    const qint64 bitCount = Field<uint16_t>(dib, 14);
    if (width <= 0 || height == 0 || bitCount == 0)
        return false;
    const qint64 available = dib.size() - bitsOffset;
    const uint32_t compression = Field<uint32_t>(dib, 16);
    if (compression != compressionRgb && compression != compressionBitFields)
        return width * height <= maxPixelsPerCompressedByte * available;
    const qint64 stride = (width * bitCount + 31) / 32 * 4;
    return available / height >= stride; // stride * height may pass 64 bits
}

} // namespace

std::optional<qint64> DibBitsOffset(const QByteArray& dib) {
    if (dib.size() < infoHeaderSize)
        return std::nullopt;
    const qint64 headerSize = Field<uint32_t>(dib, 0);
    if (headerSize < infoHeaderSize || headerSize > dib.size())
        return std::nullopt;
    const qint64 entries = ColorTableEntries(Field<uint16_t>(dib, 14), Field<uint32_t>(dib, 16),
                                             Field<uint32_t>(dib, 32));
    const qint64 offset = headerSize + 4 * entries;
    if (offset > dib.size())
        return std::nullopt;
    return offset;
}

QImage DecodeDib(const QByteArray& dib) {
    const std::optional<qint64> bitsOffset = DibBitsOffset(dib);
    if (!bitsOffset || !BitsArePlausible(dib, *bitsOffset))
        return {};
    // The decoder reads bitmap files: put the file header in front.
    QByteArray file(fileHeaderSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<uint32_t>(uint32_t(fileHeaderSize + dib.size()), file.data() + 2);
    qToLittleEndian<uint32_t>(uint32_t(fileHeaderSize + *bitsOffset), file.data() + 10);
    file += dib;
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    // The header's own size: a top-down bitmap gives a negative height.
    const QSize size(Field<int32_t>(dib, 4), int(qAbs(qint64(Field<int32_t>(dib, 8)))));
    if (!IsDecodableSize(size))
        return {};
    QImageReader reader(&buffer, "bmp");
    return reader.read();
}
