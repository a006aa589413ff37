#include "imaging/AvifReader.h"

#include "imaging/Av1Header.h"
#include "imaging/ColourProfile.h"
#include "imaging/LargeImage.h"
#include "imaging/MemoryCeiling.h"

#include <QThread>

#include <avif/avif.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

struct DecoderDeleter {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
using Decoder = std::unique_ptr<avifDecoder, DecoderDeleter>;

// A decoder that has read the file's structure, limited to the pixel memory
// ceiling; nothing when the structure does not read.
Decoder ParsedDecoder(const QByteArray& bytes) {
    Decoder decoder(avifDecoderCreate());
    if (!decoder)
        return nullptr;
    decoder->maxThreads = std::max(1, QThread::idealThreadCount());
    // Lenient about boxes that only describe (a missing pixel information box
    // and the like), as other readers are; the coded data is checked all the same.
    decoder->strictFlags = AVIF_STRICT_DISABLED;
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    // The AV1 decoder refuses larger frames before allocating them; the
    // exact check against the ceiling follows once the size is known.
    constexpr qint64 bytesPerPixel = 4;
    decoder->imageSizeLimit = uint32_t(std::clamp<qint64>(PixelMemoryCeiling() / bytesPerPixel, 1,
                                                          std::numeric_limits<uint32_t>::max()));
    decoder->imageDimensionLimit = 0; // the ceiling decides, also for one long row
    if (avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                               size_t(bytes.size())) != AVIF_RESULT_OK ||
        avifDecoderParse(decoder.get()) != AVIF_RESULT_OK)
        return nullptr;
    return decoder;
}

// The bytes of coded data the first frame needs, when they all lie inside the
// file: a file cut short, or one whose boxes claim more than it holds, is
// refused before anything of the picture's size is allocated. Empty when the
// data sits inside the file's structure, which the parse has read whole.
std::optional<QByteArrayView> FirstFrameData(avifDecoder* decoder, const QByteArray& bytes) {
    avifExtent extent{};
    if (avifDecoderNthImageMaxExtent(decoder, 0, &extent) != AVIF_RESULT_OK ||
        extent.offset > quint64(bytes.size()) ||
        extent.size > quint64(bytes.size()) - extent.offset)
        return std::nullopt;
    return QByteArrayView(bytes).sliced(qsizetype(extent.offset), qsizetype(extent.size));
}

// The boxes of the coded data's configuration ('av1C'), whose sequence header
// stands in where the frame's own data holds none.
QByteArrayView ConfigurationObus(const QByteArray& bytes) {
    const qsizetype type = bytes.indexOf("av1C");
    constexpr qsizetype sizeField = 4, typeField = 4, fixedFields = 4;
    if (type < sizeField)
        return {};
    quint32 boxSize = 0;
    for (qsizetype i = type - sizeField; i < type; ++i)
        boxSize = boxSize << 8 | quint8(bytes[i]);
    const qsizetype start = type + typeField + fixedFields;
    const qsizetype end = type - sizeField + qsizetype(boxSize);
    if (boxSize < sizeField + typeField + fixedFields || end > bytes.size())
        return {};
    return QByteArrayView(bytes).sliced(start, end - start);
}

// Whether the primary picture is put together from tiles, which the library
// copies into a picture of the claimed size itself.
bool IsGrid(const QByteArray& bytes) {
    return bytes.contains("grid");
}

// The coded frame must be as large as the file claims: libavif lends the
// decoder's planes to a picture of the claimed size, and converting a larger
// claim would read far past them.
bool CodedSizeMatches(QByteArrayView frameData, const QByteArray& bytes, QSize claimed) {
    if (IsGrid(bytes))
        return true;
    std::optional<QSize> coded = Av1MaxFrameSize(frameData);
    if (!coded)
        coded = Av1MaxFrameSize(ConfigurationObus(bytes));
    return coded == claimed;
}

bool HasTransform(const avifImage* image, avifTransformFlag flag) {
    return (image->transformFlags & flag) != 0;
}

// The clean aperture of the coded picture, when the file gives a valid one.
std::optional<QRect> CleanAperture(const avifImage* image) {
    if (!HasTransform(image, AVIF_TRANSFORM_CLAP))
        return std::nullopt;
    avifCropRect rect{};
    avifDiagnostics diagnostics{};
    if (!avifCropRectConvertCleanApertureBox(&rect, &image->clap, image->width, image->height,
                                             image->yuvFormat, &diagnostics))
        return std::nullopt;
    return QRect(int(rect.x), int(rect.y), int(rect.width), int(rect.height));
}

quint16 Orientation(const avifImage* image) {
    const int turns = HasTransform(image, AVIF_TRANSFORM_IROT) ? image->irot.angle & 3 : 0;
    std::optional<int> mirror;
    if (HasTransform(image, AVIF_TRANSFORM_IMIR))
        mirror = image->imir.mode & 1;
    return OrientationForTurnAndMirror(turns, mirror);
}

// The decoded frame's colours as 32-bit straight ARGB; null when the memory
// for it cannot be had or the conversion fails.
QImage ToArgb(const avifImage* image) {
    QImage argb = NewLargeImage(QSize(int(image->width), int(image->height)),
                                Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? QImage::Format_ARGB32
                                                                : QImage::Format_RGBA8888);
    if (argb.isNull())
        return {};
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8; // 10- and 12-bit samples are scaled down in the conversion
    rgb.pixels = argb.bits();
    rgb.rowBytes = uint32_t(argb.bytesPerLine());
    if (avifImageYUVToRGB(image, &rgb) != AVIF_RESULT_OK)
        return {};
    return argb;
}

} // namespace

quint16 OrientationForTurnAndMirror(int quarterTurns, std::optional<int> mirrorMode) {
    // Rows: quarter turns anti-clockwise; columns: no mirror, top and bottom
    // exchanged, left and right exchanged afterwards.
    static constexpr quint16 table[4][3] = {{1, 4, 2}, {8, 5, 7}, {3, 2, 4}, {6, 7, 5}};
    return table[quarterTurns & 3][mirrorMode ? 1 + (*mirrorMode & 1) : 0];
}

DecodedImage DecodeAvif(const QByteArray& bytes) {
    const Decoder decoder = ParsedDecoder(bytes);
    if (!decoder)
        return {};
    const uint32_t claimedWidth = decoder->image->width, claimedHeight = decoder->image->height;
    if (!FitsPixelMemory(double(claimedWidth), double(claimedHeight)))
        return {};
    const std::optional<QByteArrayView> frameData = FirstFrameData(decoder.get(), bytes);
    if (!frameData ||
        !CodedSizeMatches(*frameData, bytes, QSize(int(claimedWidth), int(claimedHeight))) ||
        avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK)
        return {};
    const avifImage* frame = decoder->image;
    if (frame->width != claimedWidth || frame->height != claimedHeight)
        return {};
    QImage picture = ToArgb(frame);
    if (picture.isNull())
        return {};
    if (const auto aperture = CleanAperture(frame); aperture && *aperture != picture.rect())
        picture = picture.copy(*aperture);
    if (frame->icc.size > 0)
        ConvertProfileToSrgb(picture, QByteArrayView(frame->icc.data, qsizetype(frame->icc.size)));
    const quint16 orientation = Orientation(frame);
    return {std::move(picture),
            orientation == 1 ? std::nullopt : std::optional<quint16>(orientation)};
}

QSize ReadAvifSize(const QByteArray& bytes) {
    const Decoder decoder = ParsedDecoder(bytes);
    if (!decoder)
        return {};
    const avifImage* image = decoder->image;
    QSize size(int(std::min<uint32_t>(image->width, INT_MAX)),
               int(std::min<uint32_t>(image->height, INT_MAX)));
    if (const auto aperture = CleanAperture(image))
        size = aperture->size();
    return SwapsAxes(Orientation(image)) ? size.transposed() : size;
}
