#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The orientation a camera recorded for a photo: tag 0x0112 of the first image
// directory, in a JPEG's "Exif" APP1 segment or directly in a TIFF file. Gives
// the tag's first value when the tag is stored as 16-bit unsigned; nothing when
// the tag is missing, stored with another type, or the bytes are inconsistent.
std::optional<quint16> ReadExifOrientation(const QByteArray& fileBytes);
