/*
 * Builds image files byte by byte for the imaging tests: Put writes integers in either byte order
 * and underlies every hand-made header, PutChunk frames PNG chunks with a length and a libdeflate
 * CRC, and the GIF, Exif and zlib writers assemble their formats field by field so that tests
 * control each byte. Encode and JpegWithExif go through Qt's image writers instead, the latter
 * splicing a hand-built Exif segment into Qt's JPEG. ZlibZeros and PngFromChunks let a test
 * describe a huge or malformed PNG without holding its pixels.
 */
#include "Fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <libdeflate.h>

namespace fixtures {

namespace {

// Appends an unsigned value in the chosen byte order.
void Put(QByteArray& out, quint32 value, int bytes, bool bigEndian) {
    for (int i = 0; i < bytes; ++i) {
        // Byte i takes bits from the top when big-endian, and only the low bytes of value are
        // kept: 0x0102 in two bytes gives 01 02 big-endian and 02 01 little-endian.
        const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
        out.append(char((value >> shift) & 0xFF));
    }
}

void PutChunk(QByteArray& png, const char* type, const QByteArray& data) {
    // The length counts only the data, not the four type bytes or the checksum.
    Put(png, quint32(data.size()), 4, true);
    const QByteArray body = QByteArray(type, 4) + data;
    png.append(body);
    // The CRC covers the type and the data but not the length, which is why body is built as its
    // own array.
    Put(png, libdeflate_crc32(0, body.constData(), size_t(body.size())), 4, true);
}

} // namespace

QImage Quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Halves round down, so with an odd size the right and bottom quadrants take the extra pixel:
    // width 5 gives 2 and 3 columns.
    const int w = width / 2;
    const int h = height / 2;
    painter.fillRect(0, 0, w, h, QColor::fromRgba(QuadrantColour("TL")));
    painter.fillRect(w, 0, width - w, h, QColor::fromRgba(QuadrantColour("TR")));
    painter.fillRect(0, h, w, height - h, QColor::fromRgba(QuadrantColour("BL")));
    painter.fillRect(w, h, width - w, height - h, QColor::fromRgba(QuadrantColour("BR")));
    return image;
}

QRgb QuadrantColour(const QString& corner) {
    if (corner == u"TL")
        return qRgb(255, 0, 0);
    if (corner == u"TR")
        return qRgb(0, 255, 0);
    if (corner == u"BL")
        return qRgb(0, 0, 255);
    // Any other name, not only "BR", gives white.
    return qRgb(255, 255, 255);
}

QByteArray Encode(const QImage& image, const char* type) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, type);
    // A failed write returns an empty array rather than partial bytes.
    if (!writer.write(image))
        return {};
    return bytes;
}

QByteArray ExifTiff(quint16 value, quint16 type, quint32 count, bool bigEndian) {
    // The byte-order mark comes first, and every later field follows it through bigEndian.
    QByteArray tiff = bigEndian ? QByteArray("MM") : QByteArray("II");
    Put(tiff, 42, 2, bigEndian);
    Put(tiff, 8, 4, bigEndian); // first directory right after the header
    Put(tiff, 1, 2, bigEndian); // one entry
    Put(tiff, 0x0112, 2, bigEndian);
    Put(tiff, type, 2, bigEndian);
    Put(tiff, count, 4, bigEndian);
    // Type 3 holds 16-bit values; one or two of them fit in the four-byte value field, padded with
    // a zero half.
    const bool inline16 = type == 3 && count <= 2;
    if (inline16) {
        Put(tiff, value, 2, bigEndian);
        Put(tiff, 0, 2, bigEndian);
    } else if (count > 2) {
        // 26 = 8 header bytes + 2 for the entry count + 12 for the one entry + 4 for the
        // next-directory offset, which is where the value list starts.
        Put(tiff, 8 + 2 + 12 + 4, 4, bigEndian); // values follow the directory
    } else {
        // Any other type with a count of one or two writes value as four bytes into the field.
        Put(tiff, value, 4, bigEndian);
    }
    Put(tiff, 0, 4, bigEndian); // no further directory
    // The out-of-line list is written as 16-bit values whatever the type: value first, then 1 for
    // each remaining entry.
    for (quint32 i = 0; !inline16 && count > 2 && i < count; ++i)
        Put(tiff, i == 0 ? value : 1, 2, bigEndian);
    return tiff;
}

QByteArray JpegWithExif(const QImage& image, const QByteArray& exifTiff, bool progressive) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        return {};
    // The payload is the word "Exif" and two zero bytes, then the TIFF data.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + exifTiff;
    QByteArray segment("\xFF\xE1", 2);
    // The length field counts its own two bytes along with the payload, but not the marker.
    Put(segment, quint32(payload.size() + 2), 2, true);
    segment.append(payload);
    // The segment goes right after the JPEG's first two bytes, its start marker, ahead of
    // everything Qt wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray Gif(int width, int height, const QList<QRgb>& palette, const QList<int>& indices,
               int transparentIndex) {
    QByteArray gif("GIF89a");
    Put(gif, quint32(width), 2, false);
    Put(gif, quint32(height), 2, false);
    gif.append(char(0x91)); // global table of four colours
    gif.append(2, '\0');
    for (int i = 0; i < 4; ++i) {
        // Missing palette entries read as 0, so a shorter palette is padded with black.
        const QRgb c = palette.value(i);
        gif.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    gif.append("\x21\xF9\x04\x01\x00\x00", 6);
    gif.append(char(transparentIndex)).append('\0');
    gif.append(char(0x2C));
    Put(gif, 0, 4, false);
    Put(gif, quint32(width), 2, false);
    Put(gif, quint32(height), 2, false);
    gif.append('\0');
    // LZW with 3-bit codes throughout: a clear code before every second pixel
    // keeps the code table from growing past eight entries.
    QList<int> codes;
    for (qsizetype i = 0; i < indices.size(); ++i) {
        // Codes 4 and 5 are the clear and end codes that a minimum code size of 2 implies; indices
        // must stay below 4 to be literal pixels.
        if (i % 2 == 0)
            codes.append(4);
        codes.append(indices[i]);
    }
    codes.append(5);
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Codes are packed from the low bit up: indices {0, 1, 2, 1} become codes 4 0 1 4 2 1 5, which
    // is 21 bits and so three bytes, the last one padded.
    for (int code : codes) {
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        data.append(char(bits & 0xFF));
    gif.append(char(2)); // minimum code size
    // Data goes out in sub-blocks of at most 255 bytes, each led by its size.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif.append(char(block.size())).append(block);
    }
    // A zero-length block ends the image data and ';' ends the file.
    gif.append('\0').append(';');
    return gif;
}

QByteArray PngFromRows(int width, int height, int colourType, const QByteArray& zlibRows) {
    // IHDR, then the whole zlib stream as a single IDAT, then an empty IEND.
    return PngFromChunks(
        {{"IHDR", PngHeader(width, height, colourType)}, {"IDAT", zlibRows}, {"IEND", {}}});
}

QByteArray PngFromChunks(const QList<PngChunk>& chunks) {
    // The chunks follow the signature in the order given, with no check of their order or content.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (const PngChunk& chunk : chunks)
        PutChunk(png, chunk.type.constData(), chunk.data);
    return png;
}

QByteArray PngHeader(int width, int height, int colourType, int bitDepth, int interlace) {
    QByteArray ihdr;
    Put(ihdr, quint32(width), 4, true);
    Put(ihdr, quint32(height), 4, true);
    // Compression and filter method stay 0; bitDepth and interlace take the header's defaults
    // unless given.
    ihdr.append(char(bitDepth)).append(char(colourType)).append(2, '\0').append(char(interlace));
    return ihdr;
}

QByteArray ZlibZeros(qint64 count) {
    QByteArray out("\x78\x01", 2);
    quint64 bits = 0;
    int used = 0;
    // Deflate packs fields from the low bit; Huffman codes go highest bit first.
    const auto put = [&](quint32 value, int width) {
        bits |= quint64(value) << used;
        used += width;
        while (used >= 8) {
            out.append(char(bits & 0xFF));
            bits >>= 8;
            used -= 8;
        }
    };
    const auto code = [&](quint32 value, int width) {
        quint32 reversed = 0;
        for (int i = 0; i < width; ++i)
            reversed |= ((value >> i) & 1) << (width - 1 - i);
        put(reversed, width);
    };
    put(1, 1); // final block
    put(1, 2); // fixed codes
    qint64 left = count;
    // The first zero is a literal so that later back references at distance 1 have a byte to copy;
    // a count of 0 writes only the end of block.
    if (left > 0) {
        code(0x30, 8); // literal 0
        --left;
    }
    // Each length-258 copy at distance 1 repeats the previous zero: 600 zeros give one literal,
    // two copies (516) and 83 literals.
    for (; left >= 258; left -= 258) {
        code(0xC5, 8); // length 258
        code(0, 5);    // distance 1
    }
    for (; left > 0; --left)
        code(0x30, 8);
    code(0, 7); // end of block
    // Any pending bits are flushed by the seven zero bits; when none are pending, the extra zeros
    // stay unwritten.
    put(0, 7);  // pad to a byte
    // Adler-32 of zeros: the low sum stays 1 and the high sum grows by 1 per byte, so 3 zeros give
    // 0x00030001.
    Put(out, quint32((count % 65521) << 16 | 1), 4, true);
    return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace fixtures
