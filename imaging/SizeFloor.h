#pragma once

#include <QByteArrayView>
#include <QSize>
#include <QtGlobal>

#include <optional>

// The fewest bytes a complete file can hold for the picture its header claims,
// beyond which no compression of its format can go: a JPEG coded with Huffman
// tables needs at least a bit or two for every 8 x 8 block, a PNG's deflate
// stream packs at most 1032 bytes of rows into one. A file shorter than that
// was cut short or forged; decoders would fill in the rest at the full cost
// of the claimed size. Nothing when the format gives no such floor
// (arithmetic-coded JPEG, GIF, BMP, TIFF) or the header cannot be read.
std::optional<qint64> SmallestCompleteFile(QByteArrayView bytes);

// Whether every chunk of a PNG up to its end, other than the image data, fits
// in the bytes that follow its header: the decoder sets aside a chunk's whole
// claimed length before reading it, so one forged length costs up to 2 GiB.
// Image data is read as it comes, and a file cut short there still decodes as
// far as it goes. True for anything that is not a PNG.
bool PngChunksFit(QByteArrayView bytes);

// The size a PNG's header chunk claims, from the file's first 24 bytes, so that
// no chunk after it is read; an invalid size for a PNG without that header;
// nothing for anything that is not a PNG.
std::optional<QSize> PngHeaderSize(QByteArrayView head);
