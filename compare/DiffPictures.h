#pragma once

#include <QImage>

// The other pictures of a comparison, each over the size of the larger
// picture (the smaller filled out with transparent pixels), opaque
// (QImage::Format_RGB32), and null when they cannot be made. See-through
// pixels are laid over white first.

// The absolute difference of every channel, multiplied by gain and cut at
// 255: matching parts turn black, small differences show brightly.
QImage AmplifiedDifference(const QImage& a, const QImage& b, int gain = 8);

// The two colour pairs of the tint composition: a takes the first colour and
// b the complementary one, each at the weight of its brightness, so that
// where the pictures agree the result is grey.
enum class TintPair {
    RedCyan,      // a red, b cyan
    MagentaGreen, // a magenta, b green: for red–green colour blindness
};

QImage TintComposition(const QImage& a, const QImage& b, TintPair pair = TintPair::RedCyan);
