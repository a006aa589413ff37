#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>

// Pictures made in code for the imaging tests.
namespace fixtures {

// Four solid quadrants: red top left, green top right, blue bottom left, white
// bottom right. Quadrants of 32 x 16 keep JPEG blocks inside one colour.
QImage Quadrants(int width = 64, int height = 32);

// The colour a quadrant holds, by corner name "TL", "TR", "BL" or "BR".
QRgb QuadrantColour(const QString& corner);

// The image encoded by Qt's encoder of the given type.
QByteArray Encode(const QImage& image, const char* type);

// An Exif block (TIFF structure) whose first directory holds only the
// orientation tag, with the given type and value count; a count above two puts
// the values after the directory.
QByteArray ExifTiff(quint16 value, quint16 type = 3, quint32 count = 1, bool bigEndian = false);

// A JPEG of the image with an "Exif" APP1 segment holding exifTiff.
QByteArray JpegWithExif(const QImage& image, const QByteArray& exifTiff, bool progressive = false);

// A GIF of palette indices (up to four colours), one index transparent.
QByteArray Gif(int width, int height, const QList<QRgb>& palette, const QList<int>& indices,
               int transparentIndex);

// A PNG file made of the given chunk data around a zlib stream, for pictures
// whose pixels need not exist in memory.
QByteArray PngFromRows(int width, int height, int colourType, const QByteArray& zlibRows);

// A PNG file of the given chunks after the signature, each with its length and
// checksum.
struct PngChunk {
    QByteArray type;
    QByteArray data;
};
QByteArray PngFromChunks(const QList<PngChunk>& chunks);

// The data of an IHDR chunk.
QByteArray PngHeader(int width, int height, int colourType, int bitDepth = 8, int interlace = 0);

// A zlib stream of count zero bytes, written directly as back references so
// that no buffer of that size is needed.
QByteArray ZlibZeros(qint64 count);

bool WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

} // namespace fixtures
