#pragma once

#include <QSize>
#include <QtGlobal>

// The most pixel memory one picture read from a file or made for it may take:
// a decoded picture, a composite, a bitmap of the canvas's size or a cache
// entry, counted at 4 bytes a pixel. Anything larger is refused before it is
// allocated, as if the memory were not there, so that no file can make the
// program exhaust the machine. The setting "PixelMemoryLimitInMB"; the
// default, 1 GiB, holds 268 megapixels, a 16384 x 16384 picture.
constexpr qint64 defaultPixelMemoryCeiling = qint64(1) << 30;

qint64 PixelMemoryCeiling();
// Sets the ceiling for the whole program, the decoders included.
void SetPixelMemoryCeiling(qint64 bytes);
// The ceiling for the setting, in megabytes; values below 1 give the default.
qint64 PixelMemoryCeilingFromMegabytes(qint64 megabytes);

// Does a 32-bit picture of width x height pixels fit under the ceiling? The
// sizes may come straight from a file's arithmetic: empty, negative and
// non-finite sizes never fit.
bool FitsPixelMemory(double width, double height);
inline bool FitsPixelMemory(QSize size) {
    return FitsPixelMemory(size.width(), size.height());
}

// Tells the decoders the ceiling before the first picture is decoded; their
// own limit is process-wide and far lower.
void TellDecodersTheCeilingOnce();
