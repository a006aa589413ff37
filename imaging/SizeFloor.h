#pragma once

#include <QByteArrayView>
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
