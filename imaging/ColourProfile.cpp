#include "imaging/ColourProfile.h"

#include <QThread>

#include <lcms2.h>

#include <algorithm>
#include <future>
#include <memory>
#include <vector>

namespace {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;

// The 8-bit layout of the picture's colour bytes in memory: R, G, B, A for the
// RGBA formats, B, G, R, A for ARGB32 on a little-endian machine.
bool IsBgra(QImage::Format format) {
    return format == QImage::Format_ARGB32 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
}

bool IsConvertible(QImage::Format format) {
    return format == QImage::Format_RGBA8888 || format == QImage::Format_ARGB32;
}

// The colour space a profile's header names ('RGB ', 'GRAY' and the like),
// read from its bytes: a damaged profile may name values that no enumeration
// of them holds.
constexpr quint32 rgbSpace = 0x52474220, greySpace = 0x47524159;

quint32 ColourSpace(QByteArrayView icc) {
    constexpr qsizetype at = 16;
    quint32 space = 0;
    for (qsizetype i = at; i < at + 4 && i < icc.size(); ++i)
        space = space << 8 | quint8(icc[i]);
    return space;
}

// What the transform reads from a 4-byte pixel: the colour channels the profile
// describes, the rest passed over, so that alpha stays where it is. A grey
// picture has its grey in every colour byte; the first one is read.
cmsUInt32Number InputLayout(quint32 space, bool bgra) {
    if (space == greySpace)
        return COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);
    return bgra ? TYPE_BGRA_8 : TYPE_RGBA_8;
}

// Rows converted in bands on every core: a 24-megapixel photo would otherwise
// take a good part of a second.
void ConvertRows(void* transform, QImage& image) {
    const int rows = image.height();
    const int bands = std::clamp(QThread::idealThreadCount(), 1, std::max(1, rows / 64));
    const auto convertBand = [&](int band) {
        for (int y = rows * band / bands; y < rows * (band + 1) / bands; ++y) {
            uchar* line = image.scanLine(y);
            cmsDoTransform(transform, line, line, cmsUInt32Number(image.width()));
        }
    };
    std::vector<std::future<void>> others;
    for (int band = 1; band < bands; ++band) {
        try {
            others.push_back(std::async(std::launch::async, convertBand, band));
        } catch (const std::system_error&) {
            convertBand(band); // no thread to be had: this one does it
        }
    }
    convertBand(0);
    for (auto& other : others)
        other.wait();
}

} // namespace

bool ConvertProfileToSrgb(QImage& image, QByteArrayView icc) {
    if (image.isNull() || icc.isEmpty() || !IsConvertible(image.format()))
        return false;
    const quint32 space = ColourSpace(icc);
    if (space != rgbSpace && space != greySpace)
        return false;
    const Profile source(cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size())));
    if (!source)
        return false;
    const Profile srgb(cmsCreate_sRGBProfile());
    const bool bgra = IsBgra(image.format());
    // The transform keeps no cache between pixels, so that the bands may share it.
    const Transform transform(cmsCreateTransform(source.get(), InputLayout(space, bgra), srgb.get(),
                                                 bgra ? TYPE_BGRA_8 : TYPE_RGBA_8,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
    if (!transform)
        return false;
    image.bits(); // the picture's own pixels, not a shared copy's
    ConvertRows(transform.get(), image);
    return true;
}
