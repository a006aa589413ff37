#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// A device-independent bitmap as the clipboard carries it: an info header (40
// bytes or a later, longer form), the colour table, then the pixel bits. The
// bits start after the table, whose entry count follows from the bit depth,
// the compression and the used-colour count as the platform defines them.
// Returns a null image for data that is cut short, inconsistent or does not
// decode.
QImage DecodeDib(const QByteArray& dib);

// Where the pixel bits start, counted from the header's first byte; nothing
// when the header is too short or the table runs past the data.
std::optional<qint64> DibBitsOffset(const QByteArray& dib);
