/*
 * Stores per-layer state as an optional block: tag 0xE5, a version, then a 32-bit length and a
 * body of records. Each record is a kind, a version and its own length-prefixed payload. The only
 * kind written, 0x4C, holds a layer index and its flags, and only layers with a nonzero flag get
 * one; with none, no block is written at all. Reading skips a block of a newer version and records
 * of unknown kinds by their lengths, and turns any truncation inside into a Generic format error.
 */
#include "model/ExtensionBlock.h"

#include "model/Archive.h"

#include <QBuffer>

namespace {

constexpr uint8_t blockTag = 0xE5;
constexpr uint16_t blockVersion = 0;

enum RecordKind : uint8_t {
    KindLayerState = 0x4C,
};

constexpr uint16_t layerStateVersion = 0;
constexpr uint32_t flagHidden = 1u << 0;

[[noreturn]] void FormatError(const char* what) {
    throw CArchiveException(CArchiveException::Generic, what);
}

uint32_t LayerFlags(const CKLayer& layer) {
    // A canvas layer is never marked hidden, either here or when reading.
    return layer.hidden && layer.GetType() != LayerTypeCanvas ? flagHidden : 0;
}

// Writes what write puts into a buffer, then the buffer behind its length.
template <class Write> void WriteWithLength(CArchive& ar, const Write& write) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive inner(buffer, CArchive::Store);
    write(inner);
    inner.Flush();
    // The length prefix is 32 bits, so a longer body cannot be described.
    if (bytes.size() > 0xFFFFFFFF)
        FormatError("extension too long");
    // A layer record is thus 15 bytes: kind 1, version 2, length 4, and a payload of index and
    // flags, 8.
    ar.WriteU32(uint32_t(bytes.size()));
    ar.Write(bytes.constData(), bytes.size());
}

// The next length-prefixed part of ar, read through a CArchive of its own, so
// that reading past it is the same error as reading past the data.
QByteArray ReadWithLength(CArchive& ar) {
    // A length longer than the data left is reported as a Generic format error, not as EndOfFile.
    const uint32_t length = ar.ReadU32();
    try {
        return ar.ReadBytes(length);
    } catch (const CArchiveException&) {
        FormatError("extension ends early");
    }
}

template <class Read> void ReadInside(const QByteArray& bytes, const Read& read) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive inner(buffer, CArchive::Load);
    try {
        // Bytes left over after read are ignored, so a payload with appended fields still reads.
        read(inner);
    } catch (const CArchiveException&) {
        FormatError("extension record too short");
    }
}

void ReadLayerState(const QByteArray& payload, const std::vector<LayerPtr>& layers) {
    ReadInside(payload, [&](CArchive& in) {
        const uint32_t index = in.ReadU32();
        const uint32_t flags = in.ReadU32();
        // Like a selection entry, an index past the layers is dropped.
        if (index >= layers.size())
            return;
        CKLayer& layer = *layers[index];
        layer.hidden = (flags & flagHidden) != 0 && layer.GetType() != LayerTypeCanvas;
    });
}

void ReadRecords(CArchive& body, const std::vector<LayerPtr>& layers) {
    while (!body.AtEnd()) {
        const uint8_t kind = body.ReadU8();
        body.ReadU16(); // a newer version only appends fields
        const QByteArray payload = ReadWithLength(body);
        // Records of other kinds are passed over whole, because their payload has already been
        // consumed.
        if (kind == KindLayerState)
            ReadLayerState(payload, layers);
    }
}

} // namespace

bool HasExtensionState(const std::vector<LayerPtr>& layers) {
    for (const LayerPtr& layer : layers) {
        if (LayerFlags(*layer) != 0)
            return true;
    }
    return false;
}

void WriteExtensionBlock(CArchive& ar, const std::vector<LayerPtr>& layers) {
    if (!HasExtensionState(layers))
        return;
    ar.WriteHeader(blockTag, blockVersion);
    WriteWithLength(ar, [&](CArchive& body) {
        for (size_t i = 0; i < layers.size(); ++i) {
            const uint32_t flags = LayerFlags(*layers[i]);
            if (flags == 0)
                continue;
            body.WriteHeader(KindLayerState, layerStateVersion);
            WriteWithLength(body, [&](CArchive& payload) {
                payload.WriteU32(uint32_t(i));
                payload.WriteU32(flags);
            });
        }
    });
}

void ReadExtensionBlock(CArchive& ar, const std::vector<LayerPtr>& layers) {
    // Every layer starts visible, so a project with no block, or with a block skipped as too new,
    // shows all its layers.
    for (const LayerPtr& layer : layers)
        layer->hidden = false;
    if (ar.AtEnd() || ar.ReadU8() != blockTag)
        return;
    const uint16_t version = ar.ReadU16();
    const QByteArray body = ReadWithLength(ar);
    // The body is consumed before the version is checked, so a newer block is skipped whole and
    // the reader stands after it.
    if (version > blockVersion)
        return; // a layout this program does not know: do without it
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    CArchive records(buffer, CArchive::Load);
    try {
        ReadRecords(records, layers);
    } catch (const CArchiveException&) {
        // Any damage inside the body, including a truncated record header, becomes one Generic
        // format error.
        FormatError("extension record damaged");
    }
}
