#pragma once

#include "imaging/ImageCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QSize>

#include <optional>

// The picture formats that readers of our own decode on their reference
// libraries, where Qt has no plugin: AVIF, HEIF/HEIC and JPEG XL. They are
// recognised by their content, as every other picture is.
enum class OwnFormat { None, Avif, Heif, Jxl };

// The format the file's first bytes name; a few dozen bytes are enough, the
// whole file does as well.
OwnFormat RecogniseOwnFormat(QByteArrayView head);

// The picture, when the bytes are of one of these formats; nothing when they
// are not, so that the other decoders may try them.
std::optional<DecodedImage> DecodeOwnFormat(const QByteArray& bytes);

// The size a file of one of these formats claims, read from the device's start
// (a null or invalid size when it cannot be read); nothing when the file is of
// none of them. The whole file is read: their structure may lie anywhere in it.
std::optional<QSize> ReadOwnFormatSize(QIODevice& file);
