#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QStringList>

#include <optional>

class QIODevice;

// Extensions of the files that count as pictures, without the dot, compared
// without regard to case; the file dialog lists them in this order. After the
// classic eight come the formats of phones and the web.
inline const QStringList imageFileExtensions = {
    QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("gif"),
    QStringLiteral("bmp"),  QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("exif"),
    QStringLiteral("webp"), QStringLiteral("avif"), QStringLiteral("heic"), QStringLiteral("heif"),
    QStringLiteral("jxl"),
};
bool HasImageFileExtension(const QString& path);

// Decoders may deliver pictures up to the pixel memory ceiling: a 100-megapixel
// photo fits, a forged header claiming gigapixels is refused before any
// allocation.
bool IsDecodableSize(QSize size);

// A picture as a decoder delivered it, with the orientation its file records.
struct DecodedImage {
    QImage image;
    std::optional<quint16> orientation;
};

// Reads a picture file into memory; nothing when it cannot be read or is larger
// than any picture the decoders accept.
std::optional<QByteArray> ReadImageFileBytes(const QString& path);

// Decodes picture bytes, recognising the format from the content; the image is
// null when the bytes do not decode, the picture is too large, or the bytes
// are far too few for the picture they claim (see SmallestCompleteFile).
DecodedImage DecodeImageData(const QByteArray& bytes);

// The size a picture file's header claims; invalid when it cannot be read. A
// PNG's comes from its header chunk alone, as a chunk after it may claim any
// length and the decoder would set that much aside to read it.
QSize ReadImageFileSize(const QString& path);
// The same for a picture file's bytes from the start of a device.
QSize ReadImageSize(QIODevice& device);

// Turns and mirrors the image in place as its orientation tag asks (values 2 to
// 8); other values and a missing tag leave it as it is.
void ApplyExifOrientation(DecodedImage& decoded);
// Whether that step changes anything for the decoded picture.
bool NeedsOrientationStep(const DecodedImage& decoded);

// The image turned and mirrored as the orientation value asks. Mirrors and
// the half turn (2, 3, 4) work in place when the image is not shared; the
// quarter turns (5 to 8) make a turned copy.
QImage Oriented(QImage image, quint16 orientation);
// Whether the orientation value swaps width and height (5 to 8).
bool SwapsAxes(quint16 orientation);

// The encoder name for a MIME type such as "image/png"; nothing when no encoder
// writes it.
std::optional<QByteArray> FindEncoderByMimeType(const QByteArray& mimeType);

// The encoder for an extension with its dot, in any case: "png" for ".png",
// "jpeg" for ".jpg" and ".jpeg", "bmp" for ".bmp", "webp" (lossless) for
// ".webp"; empty for any other.
QByteArray ImageTypeForExtension(const QString& extension);

// The encoder for a path's extension, "png" where that gives none, a path
// without extension included.
QByteArray ImageTypeForPath(const QString& path);

// Encodes with the encoder's default settings into the file, replacing a file
// at the path only once the new one is complete. PNG goes through the fast
// writer, which stores opaque pictures without alpha.
bool SaveImageToFile(const QImage& image, const QString& path);
