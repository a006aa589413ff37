#include "imaging/ImageCodec.h"

#include "imaging/ExifOrientation.h"
#include "imaging/FastPng.h"
#include "imaging/PathNames.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QTransform>

namespace {

constexpr int bytesPerPixel = 4;

QImage Rotated(const QImage& image, int degrees) {
    return image.transformed(QTransform().rotate(degrees));
}

// The decoders' own allocation limit is process-wide and lower than ours; it is
// raised to ours once, before the first decode.
void RaiseDecoderLimitOnce() {
    [[maybe_unused]] static const bool raised = [] {
        QImageReader::setAllocationLimit(int(decoderMemoryLimit / (1024 * 1024)));
        return true;
    }();
}

} // namespace

bool HasImageFileExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return !suffix.isEmpty() && imageFileExtensions.contains(suffix, Qt::CaseInsensitive);
}

bool IsDecodableSize(QSize size) {
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    return qint64(size.width()) * size.height() <= decoderMemoryLimit / bytesPerPixel;
}

std::optional<QByteArray> ReadImageFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > decoderMemoryLimit)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

DecodedImage DecodeImageData(const QByteArray& bytes) {
    RaiseDecoderLimitOnce();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false); // the orientation step is ours, see ApplyExifOrientation
    // Refuse what the header claims before the decoder allocates for it.
    const QSize claimed = reader.size();
    if (claimed.isValid() && !IsDecodableSize(claimed))
        return {};
    QImage image = reader.read();
    if (image.width() <= 0 || image.height() <= 0)
        return {};
    return {std::move(image), ReadExifOrientation(bytes)};
}

bool NeedsOrientationStep(const DecodedImage& decoded) {
    return decoded.orientation && *decoded.orientation >= 2 && *decoded.orientation <= 8;
}

void ApplyExifOrientation(DecodedImage& decoded) {
    QImage& image = decoded.image;
    if (image.isNull() || !NeedsOrientationStep(decoded))
        return;
    switch (*decoded.orientation) {
    case 2:
        image = image.mirrored(true, false);
        break;
    case 3:
        image = image.mirrored(true, true);
        break;
    case 4:
        image = image.mirrored(false, true);
        break;
    case 5:
        image = Rotated(image, 90).mirrored(true, false);
        break;
    case 6:
        image = Rotated(image, 90);
        break;
    case 7:
        image = Rotated(image, 270).mirrored(true, false);
        break;
    case 8:
        image = Rotated(image, 270);
        break;
    }
    decoded.orientation.reset(); // the pixels are upright now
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
    return writer.write(image) && file.commit();
}
