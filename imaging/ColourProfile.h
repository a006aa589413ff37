#pragma once

#include <QByteArrayView>
#include <QImage>

// Converts the colours of an 8-bit picture with straight alpha
// (Format_RGBA8888 or Format_ARGB32) from the colour space its ICC profile
// describes into sRGB, in place, leaving alpha as it is. Pictures from phones
// and cameras often carry a wider space (Display P3, Adobe RGB) whose numbers
// would look washed out if shown as sRGB. False, with the pixels untouched,
// when the profile cannot be read or describes neither RGB nor grey.
bool ConvertProfileToSrgb(QImage& image, QByteArrayView icc);
