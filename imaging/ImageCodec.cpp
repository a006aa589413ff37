#include "imaging/ImageCodec.h"

#include "imaging/ExifOrientation.h"
#include "imaging/FastPng.h"
#include "imaging/LargeImage.h"
#include "imaging/MemoryCeiling.h"
#include "imaging/OwnFormats.h"
#include "imaging/PathNames.h"
#include "imaging/Platform.h"
#include "imaging/SizeFloor.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QTransform>

namespace {

QImage Rotated(const QImage& image, int degrees) {
    return image.transformed(QTransform().rotate(degrees));
}

// The image the JPEG and PNG decoders fill when it has the size and format
// they would make: made on large pages, it spares a photo's decode most of the
// page faults of its first touch. Other decoders make their own.
QImage PreparedTarget(QImageReader& reader, QSize claimed) {
    const QByteArray format = reader.format();
    if (!claimed.isValid() || (format != "jpeg" && format != "png"))
        return {};
    const QImage::Format pixels = reader.imageFormat();
    return pixels == QImage::Format_Invalid ? QImage() : NewLargeImage(claimed, pixels);
}

} // namespace

bool HasImageFileExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return !suffix.isEmpty() && imageFileExtensions.contains(suffix, Qt::CaseInsensitive);
}

bool IsDecodableSize(QSize size) {
    return FitsPixelMemory(size);
}

std::optional<QByteArray> ReadImageFileBytes(const QString& path) {
    // No picture file is larger than the largest picture the decoders take.
    QFile file;
    if (!os::OpenRegularFile(file, path) || file.size() > PixelMemoryCeiling())
        return std::nullopt;
    QByteArray bytes = file.read(file.size());
    if (file.error() != QFileDevice::NoError || bytes.size() != file.size())
        return std::nullopt;
    return bytes;
}

DecodedImage DecodeImageData(const QByteArray& bytes) {
    TellDecodersTheCeilingOnce();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // A file too short for its claim is refused before the decoder fills in
    // the rest, a forged chunk length before the decoder sets it aside (even
    // reading the header reads every chunk up to the image data), and what
    // the header claims before the decoder allocates for it.
    if (const auto floor = SmallestCompleteFile(bytes); floor && bytes.size() < *floor)
        return {};
    if (!PngChunksFit(bytes))
        return {};
    if (std::optional<DecodedImage> own = DecodeOwnFormat(bytes))
        return std::move(*own);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false); // the orientation step is ours, see ApplyExifOrientation
    const QSize claimed = reader.size();
    if (claimed.isValid() && !IsDecodableSize(claimed))
        return {};
    QImage image = PreparedTarget(reader, claimed);
    if (!reader.read(&image) || image.width() <= 0 || image.height() <= 0)
        return {};
    return {std::move(image), ReadExifOrientation(bytes)};
}

QSize ReadImageFileSize(const QString& path) {
    QFile file;
    if (!os::OpenRegularFile(file, path))
        return {};
    return ReadImageSize(file);
}

QSize ReadImageSize(QIODevice& device) {
    const qint64 start = device.pos();
    constexpr qint64 pngHeaderEnd = 24;
    if (const auto pngSize = PngHeaderSize(device.read(pngHeaderEnd)))
        return *pngSize;
    device.seek(start);
    if (const std::optional<QSize> own = ReadOwnFormatSize(device))
        return *own;
    device.seek(start);
    return QImageReader(&device).size();
}

bool NeedsOrientationStep(const DecodedImage& decoded) {
    return decoded.orientation && *decoded.orientation >= 2 && *decoded.orientation <= 8;
}

void ApplyExifOrientation(DecodedImage& decoded) {
    if (decoded.image.isNull() || !NeedsOrientationStep(decoded))
        return;
    decoded.image = Oriented(std::move(decoded.image), *decoded.orientation);
    decoded.orientation.reset(); // the pixels are upright now
}

QImage Oriented(QImage image, quint16 orientation) {
    switch (orientation) {
    case 2:
        return std::move(image).mirrored(true, false);
    case 3:
        return std::move(image).mirrored(true, true);
    case 4:
        return std::move(image).mirrored(false, true);
    case 5:
        return Rotated(image, 90).mirrored(true, false);
    case 6:
        return Rotated(image, 90);
    case 7:
        return Rotated(image, 270).mirrored(true, false);
    case 8:
        return Rotated(image, 270);
    default:
        return image;
    }
}

bool SwapsAxes(quint16 orientation) {
    return orientation >= 5 && orientation <= 8;
}

std::optional<QByteArray> FindEncoderByMimeType(const QByteArray& mimeType) {
    const auto formats = QImageWriter::imageFormatsForMimeType(mimeType);
    if (formats.isEmpty())
        return std::nullopt;
    return formats.first();
}

QByteArray ImageTypeForExtension(const QString& extension) {
    const auto is = [&](QStringView known) {
        return extension.compare(known, Qt::CaseInsensitive) == 0;
    };
    if (is(u".png"))
        return "png";
    if (is(u".jpg") || is(u".jpeg"))
        return "jpeg";
    if (is(u".bmp"))
        return "bmp";
    if (is(u".webp"))
        return "webp";
    return {};
}

QByteArray ImageTypeForPath(const QString& path) {
    const QByteArray type = ImageTypeForExtension(SplitExtension(path).extension);
    return type.isEmpty() ? QByteArray("png") : type;
}

bool SaveImageToFile(const QImage& image, const QString& path) {
    const auto encoder = FindEncoderByMimeType("image/" + ImageTypeForPath(path));
    if (!encoder || image.isNull())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (*encoder == "png") {
        const QByteArray png = EncodeFastPng(image);
        return !png.isEmpty() && file.write(png) == png.size() && file.commit();
    }
    QImageWriter writer(&file, *encoder);
    if (*encoder == "webp")
        writer.setQuality(100); // lossless: a composite is kept exactly, alpha and all
    return writer.write(image) && file.commit();
}
