#include "imaging/BitmapHolder.h"

#include "imaging/ImageCodec.h"

#include <algorithm>
#include <cstring>

namespace {

// Rows converted at a time: a few megabytes even for the widest pictures.
constexpr int bandRows = 64;

bool IsPng(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8));
}

// Hands use(band, firstRow) the rows of image as 32-bit straight ARGB, a band
// at a time: rows already in that format are lent, others converted band by
// band. False when a band cannot be made.
template <class Use> bool ForEachArgbBand(const QImage& image, Use use) {
    const bool lend = image.format() == QImage::Format_ARGB32;
    for (int first = 0; first < image.height(); first += bandRows) {
        const int rows = std::min(bandRows, image.height() - first);
        const QImage band =
            lend ? QImage(image.constScanLine(first), image.width(), rows, image.bytesPerLine(),
                          QImage::Format_ARGB32)
                 : image.copy(0, first, image.width(), rows).convertToFormat(QImage::Format_ARGB32);
        if (band.isNull())
            return false;
        use(band, first);
    }
    return true;
}

bool IsEmpty(const QImage& image) {
    return image.width() <= 0 || image.height() <= 0;
}

} // namespace

bool CBitmapHolder::CopyFrom(QImage decoded) {
    view = QImage();
    if (IsEmpty(decoded))
        return false;
    // Converting in place reuses the decoder's buffer where the formats allow.
    decoded.convertTo(QImage::Format_ARGB32);
    if (decoded.isNull())
        return false;
    view = std::move(decoded);
    view.bits(); // own the pixels outright, not shared with the caller's image
    return true;
}

bool CBitmapHolder::CopyUprightFrom(QImage decoded, quint16 orientation) {
    if (!SwapsAxes(orientation)) {
        if (!CopyFrom(std::move(decoded)))
            return false;
        view = Oriented(std::move(view), orientation); // mirrors in place
        return true;
    }
    view = QImage();
    if (IsEmpty(decoded))
        return false;
    QImage upright(decoded.height(), decoded.width(), QImage::Format_ARGB32);
    if (upright.isNull())
        return false;
    // A band of rows becomes a band of columns: counted from the left for 5
    // and 8, from the right for 6 and 7, whose turn moves the first row right.
    const bool fromRight = orientation == 6 || orientation == 7;
    const bool whole = ForEachArgbBand(decoded, [&](const QImage& band, int first) {
        const QImage turned = Oriented(band, orientation);
        const int column = fromRight ? decoded.height() - first - band.height() : first;
        for (int y = 0; y < turned.height(); ++y)
            std::memcpy(upright.scanLine(y) + 4 * qsizetype(column), turned.constScanLine(y),
                        4 * size_t(turned.width()));
    });
    if (!whole)
        return false;
    view = std::move(upright);
    return true;
}

bool CBitmapHolder::CopyNegativeFrom(QImage decoded) {
    if (!CopyFrom(std::move(decoded)))
        return false;
    for (int y = 0; y < view.height(); ++y) {
        auto* pixel = reinterpret_cast<quint32*>(view.scanLine(y));
        for (int x = 0; x < view.width(); ++x)
            pixel[x] ^= 0x00FFFFFFu;
    }
    return true;
}

bool CBitmapHolder::CopyRgb24From(QImage decoded) {
    view = QImage();
    if (IsEmpty(decoded))
        return false;
    QImage rgb(decoded.width(), decoded.height(), QImage::Format_BGR888);
    if (rgb.isNull())
        return false;
    const bool whole = ForEachArgbBand(decoded, [&](const QImage& band, int first) {
        for (int y = 0; y < band.height(); ++y) {
            const uchar* from = band.constScanLine(y);
            uchar* to = rgb.scanLine(first + y);
            for (int x = 0; x < band.width(); ++x)
                std::memcpy(to + 3 * x, from + 4 * x, 3);
        }
    });
    if (!whole)
        return false;
    view = std::move(rgb);
    return true;
}

bool CBitmapHolder::SaveToFile(const QString& path) const {
    return !view.isNull() && SaveImageToFile(view, path);
}

BitmapPtr DecodeImageFile(const QString& path, QByteArray* keptPng) {
    if (keptPng)
        keptPng->clear();
    const auto bytes = ReadImageFileBytes(path);
    if (!bytes)
        return nullptr;
    bool upright = false;
    BitmapPtr holder = DecodeImageBytes(*bytes, upright);
    if (holder && keptPng && upright && IsPng(*bytes))
        *keptPng = *bytes;
    return holder;
}

BitmapPtr DecodeImageBytes(const QByteArray& bytes, bool& wasUpright) {
    DecodedImage decoded = DecodeImageData(bytes);
    wasUpright = !NeedsOrientationStep(decoded);
    auto holder = std::make_shared<CBitmapHolder>();
    if (!holder->CopyUprightFrom(std::move(decoded.image), decoded.orientation.value_or(1)))
        return nullptr;
    return holder;
}
