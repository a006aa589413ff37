#include "imaging/BitmapHolder.h"

#include "imaging/ImageCodec.h"

#include <cstring>

namespace {

bool IsPng(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8));
}

} // namespace

bool CBitmapHolder::CopyFrom(QImage decoded) {
    view = QImage();
    if (decoded.width() <= 0 || decoded.height() <= 0)
        return false;
    // Converting in place reuses the decoder's buffer where the formats allow.
    decoded.convertTo(QImage::Format_ARGB32);
    if (decoded.isNull())
        return false;
    view = std::move(decoded);
    view.bits(); // own the pixels outright, not shared with the caller's image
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
    if (!CopyFrom(std::move(decoded)))
        return false;
    QImage rgb(view.width(), view.height(), QImage::Format_BGR888);
    if (rgb.isNull()) {
        view = QImage();
        return false;
    }
    for (int y = 0; y < view.height(); ++y) {
        const uchar* from = view.constScanLine(y);
        uchar* to = rgb.scanLine(y);
        for (int x = 0; x < view.width(); ++x)
            std::memcpy(to + 3 * x, from + 4 * x, 3);
    }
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
    DecodedImage decoded = DecodeImageData(*bytes);
    const bool upright = !NeedsOrientationStep(decoded);
    ApplyExifOrientation(decoded);
    auto holder = std::make_shared<CBitmapHolder>();
    if (!holder->CopyFrom(std::move(decoded.image)))
        return nullptr;
    if (keptPng && upright && IsPng(*bytes))
        *keptPng = *bytes;
    return holder;
}
