/*
 * Reads a photo's Exif orientation from raw file bytes. ReadExifOrientation chooses JPEG or TIFF
 * by the leading bytes. The JPEG path walks marker segments to the first APP1 payload that starts
 * with "Exif\0\0", then passes the TIFF block after it to OrientationFromTiff. OrientationFromTiff
 * scans the first image directory through TiffReader, which bounds-checks every read and applies
 * the file's byte order.
 */
#include "imaging/ExifOrientation.h"

namespace {

constexpr quint16 orientationTag = 0x0112;
constexpr quint16 typeUnsignedShort = 3;
constexpr qsizetype entrySize = 12;

// Bounds-checked reads of a TIFF structure in either byte order.
class TiffReader {
public:
    TiffReader(const char* data, qsizetype size, bool bigEndian)
        : data(data), size(size), bigEndian(bigEndian) {}

    // Checking offset against size - bytes keeps offset + bytes from overflowing. Bytes are
    // assembled most significant first; little-endian reads walk backwards, so 0x12 0x01 read as
    // two bytes gives 0x0112.
    std::optional<quint32> Read(qsizetype offset, int bytes) const {
        if (offset < 0 || offset > size - bytes)
            return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i) {
            const quint32 byte = quint8(data[offset + (bigEndian ? i : bytes - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    const char* data;
    qsizetype size;
    bool bigEndian;
};

std::optional<quint16> OrientationFromTiff(const char* data, qsizetype size) {
    if (size < 8)
        return std::nullopt;
    const QByteArrayView order(data, 2);
    if (order != "II" && order != "MM")
        return std::nullopt;
    const TiffReader tiff(data, size, order == "MM");
    // An unreadable field yields nullopt, which compares unequal to 42 and so also rejects.
    if (tiff.Read(2, 2) != 42u)
        return std::nullopt;
    const auto directory = tiff.Read(4, 4);
    const auto count = directory ? tiff.Read(*directory, 2) : std::nullopt;
    if (!count)
        return std::nullopt;
    for (quint32 i = 0; i < *count; ++i) {
        // Each entry follows the directory's 2-byte count and is 12 bytes: tag, type, value count,
        // then the value or its offset.
        const qsizetype entry = qsizetype(*directory) + 2 + i * entrySize;
        const auto tag = tiff.Read(entry, 2);
        if (!tag)
            return std::nullopt;
        if (*tag != orientationTag)
            continue;
        const auto values = tiff.Read(entry + 4, 4);
        // A type that cannot be read compares unequal to 3 and rejects the file just as a wrong
        // type does.
        if (tiff.Read(entry + 2, 2) != typeUnsignedShort || !values || *values == 0)
            return std::nullopt;
        // Up to two 16-bit values sit in the entry itself, more elsewhere.
        const auto at =
            *values <= 2 ? std::optional<quint32>(quint32(entry + 8)) : tiff.Read(entry + 8, 4);
        if (!at)
            return std::nullopt;
        const auto value = tiff.Read(*at, 2);
        return value ? std::optional<quint16>(quint16(*value)) : std::nullopt;
    }
    // Only the first directory is searched; any linked later directory is ignored.
    return std::nullopt;
}

// Walks the JPEG segments before the image data to the first Exif segment.
std::optional<quint16> OrientationFromJpeg(const QByteArray& bytes) {
    const auto byteAt = [&](qsizetype i) { return quint8(bytes[i]); };
    // Starts after the SOI marker that the caller already matched.
    qsizetype pos = 2;
    while (pos + 4 <= bytes.size()) {
        if (byteAt(pos) != 0xFF)
            return std::nullopt;
        const quint8 marker = byteAt(pos + 1);
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        // SOI, TEM and RST markers carry no length field.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // scan data or end: no Exif before it
            return std::nullopt;
        // The length counts its own two bytes, so 0x0010 means a 14-byte payload, and the next
        // marker lies at pos + 18.
        const qsizetype length = (qsizetype(byteAt(pos + 2)) << 8) | byteAt(pos + 3);
        const qsizetype body = pos + 4;
        if (length < 2 || body + length - 2 > bytes.size())
            return std::nullopt;
        const QByteArrayView payload(bytes.constData() + body, length - 2);
        if (marker == 0xE1 && payload.startsWith(QByteArrayView("Exif\0\0", 6)))
            return OrientationFromTiff(payload.data() + 6, payload.size() - 6);
        pos = body + length - 2;
    }
    return std::nullopt;
}

} // namespace

std::optional<quint16> ReadExifOrientation(const QByteArray& fileBytes) {
    // TIFF files start with "II*\0" for little-endian and "MM\0*" for big-endian.
    if (fileBytes.startsWith("\xFF\xD8"))
        return OrientationFromJpeg(fileBytes);
    if (fileBytes.startsWith(QByteArrayView("II*\0", 4)) ||
        fileBytes.startsWith(QByteArrayView("MM\0*", 4)))
        return OrientationFromTiff(fileBytes.constData(), fileBytes.size());
    return std::nullopt;
}
