#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <optional>

// A picture decoded at a fraction of its size, quickly, to stand in on the
// screen while the picture itself is being decoded. JPEG files have such a
// path: their decoder can leave out all but the lowest frequencies of every
// 8 x 8 block and reduce by 2, 4 or 8 for a fraction of the cost.
struct ReducedPicture {
    QImage image;   // upright, opaque 32-bit RGB, about fullSize / reduction
    QSize fullSize; // the upright size of the picture itself
    int reduction = 1;
};

// The reductions a JPEG can be decoded at.
constexpr int reductionsOffered[] = {2, 4, 8};

// The reduction a stand-in is decoded at for a picture shown at screenScale
// (the zoom times the layer's scale): the strongest whose copy still gives the
// screen every pixel it shows. Where even a half is coarser than the screen
// the quickest, an eighth, comes first, as the picture itself follows soon.
int StandInReduction(double screenScale);

// The size of a picture of size full decoded reduced by reduction: every side
// divided, rounded up.
QSize ReducedSize(QSize full, int reduction);

// Decodes the bytes of a JPEG reduced by reduction (2, 4 or 8), turned upright
// by its orientation tag. An eighth of a large one-scan JPEG is read on every
// core (JpegBlockMeans.h). Nothing when the bytes are not a JPEG, hold colours
// this path does not convert (CMYK), claim a picture past the pixel memory
// ceiling, or do not decode. A set cancel flag ends the decode early, with
// nothing.
std::optional<ReducedPicture> DecodeReducedJpeg(const QByteArray& bytes, int reduction,
                                                const std::atomic<bool>* cancel = nullptr);
// The same for a JPEG file, read a little at a time rather than whole.
std::optional<ReducedPicture> DecodeReducedJpegFile(const QString& path, int reduction,
                                                    const std::atomic<bool>* cancel = nullptr);
