#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <atomic>
#include <optional>

// A JPEG reduced by eight is the mean of each of its 8 x 8 blocks, which
// every block stores first. The blocks follow one another in one stream of
// codes without boundaries, so a decoder must read every code, as libjpeg
// does even for an eighth. This one reads the stream in parts, one on
// each thread: a part begun in the middle of a code soon falls into step with
// the codes, and where it does, the part before it, reading on, meets it at
// the same bit and the same block. A part that never meets is read by the one
// before it.
//
// Baseline and extended JPEGs with 8-bit samples and Huffman codes, whose
// one scan holds every component, and progressive ones whose first scan holds
// every component's means, as progressive JPEGs mostly begin (those means
// lack a bit or two, which later scans add): grey, or YCbCr with whole
// sampling ratios, without restart markers. Nothing for anything else (the caller's general
// decoder takes it), for damaged codes, or once cancel is set.
//
// The image is ceil(width / 8) x ceil(height / 8) opaque pixels of 32-bit RGB, as
// stored (the orientation tag is the caller's); the colour of subsampled
// components is repeated over the pixels each of their blocks covers.
struct BlockMeans {
    QImage image;
    QSize fullSize; // the stored size of the picture itself
};
std::optional<BlockMeans> DecodeJpegBlockMeans(const QByteArray& jpeg, int parts = 2,
                                               const std::atomic<bool>* cancel = nullptr);
