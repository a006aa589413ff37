/*
 * Finds the first sequence header among AV1 OBUs and reads its largest frame width and height. The
 * walk reads each OBU's header byte, an optional extension byte and an optional LEB128 size. The
 * header's earlier fields are skipped bit by bit. BitReader's failure, once set, stays set, so a
 * truncated header gives nothing rather than a partial size.
 */
#include "imaging/Av1Header.h"

#include <QtGlobal>

namespace {

// Reads bits from the most significant one on; reading past the end fails
// every read after it.
class BitReader {
public:
    explicit BitReader(QByteArrayView bytes) : bytes(bytes) {}

    // Bits come most significant first: from byte 0xA0, Bits(3) gives binary 101, which is 5. Past
    // the end every read returns 0.
    quint64 Bits(int count) {
        quint64 value = 0;
        for (int i = 0; i < count; ++i) {
            if (position >= bytes.size() * 8) {
                failed = true;
                return 0;
            }
            const int bit = (quint8(bytes[position / 8]) >> (7 - position % 8)) & 1;
            value = value << 1 | quint64(bit);
            ++position;
        }
        return value;
    }
    bool Flag() { return Bits(1) != 0; }

    // An unsigned number of variable length: as many zeros as value bits.
    void SkipVariableLength() {
        int zeros = 0;
        while (!failed && !Flag())
            ++zeros;
        if (zeros < 32)
            Bits(zeros);
    }

    bool Failed() const { return failed; }

private:
    QByteArrayView bytes;
    qsizetype position = 0;
    bool failed = false;
};

// The fields of a sequence header up to its largest frame size.
std::optional<QSize> ReadSequenceHeader(QByteArrayView payload) {
    BitReader bits(payload);
    bits.Bits(3); // profile
    bits.Bits(1); // still picture
    // A reduced header carries only a level before the frame size fields.
    const bool reduced = bits.Flag();
    if (reduced) {
        bits.Bits(5); // level
    } else {
        bool decoderModel = false;
        int delayLength = 0;
        if (bits.Flag()) { // timing information
            bits.Bits(32);
            bits.Bits(32);
            if (bits.Flag())
                bits.SkipVariableLength();
            decoderModel = bits.Flag();
            if (decoderModel) {
                // The delay fields of each operating point are this many bits long.
                delayLength = int(bits.Bits(5)) + 1;
                bits.Bits(32);
                bits.Bits(5);
                bits.Bits(5);
            }
        }
        const bool initialDisplayDelay = bits.Flag();
        const int operatingPoints = int(bits.Bits(5)) + 1;
        // Stops once reading fails, so a garbled count does not keep the loop going.
        for (int i = 0; i < operatingPoints && !bits.Failed(); ++i) {
            bits.Bits(12);
            // Levels above 7 carry a tier bit.
            if (bits.Bits(5) > 7)
                bits.Bits(1); // tier
            if (decoderModel && bits.Flag()) {
                bits.Bits(delayLength);
                bits.Bits(delayLength);
                bits.Bits(1);
            }
            if (initialDisplayDelay && bits.Flag())
                bits.Bits(4);
        }
    }
    // Sizes are stored minus one: 11 width bits holding 1919 give a width of 1920.
    const int widthBits = int(bits.Bits(4)) + 1;
    const int heightBits = int(bits.Bits(4)) + 1;
    const quint64 width = bits.Bits(widthBits) + 1;
    const quint64 height = bits.Bits(heightBits) + 1;
    if (bits.Failed())
        return std::nullopt;
    return QSize(int(width), int(height)); // at most 2^16 each
}

// A LEB128 number of at most 8 bytes.
std::optional<quint64> ReadLeb128(QByteArrayView bytes, qsizetype& at) {
    quint64 value = 0;
    for (int i = 0; i < 8; ++i) {
        if (at >= bytes.size())
            return std::nullopt;
        const quint8 byte = quint8(bytes[at++]);
        value |= quint64(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80))
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<QSize> Av1MaxFrameSize(QByteArrayView obus) {
    constexpr int sequenceHeader = 1;
    qsizetype at = 0;
    while (at < obus.size()) {
        const quint8 header = quint8(obus[at++]);
        // The type sits in bits 3 to 6; bit 2 marks an extension byte and bit 1 a size field.
        const int type = (header >> 3) & 15;
        if (header & 4) // extension byte
            ++at;
        // Without a size field the OBU runs to the end of the data.
        qsizetype size = obus.size() - at;
        if (header & 2) { // size field
            const auto length = ReadLeb128(obus, at);
            // A length beyond the whole buffer is refused before it is cast to qsizetype.
            if (!length || *length > quint64(obus.size()))
                return std::nullopt;
            size = qsizetype(*length);
        }
        // The extension byte or the size field may have moved at past the end.
        if (at > obus.size() || size > obus.size() - at)
            return std::nullopt;
        // Only the first sequence header is read; if it fails to read, the result is nothing, and
        // later OBUs are not tried.
        if (type == sequenceHeader)
            return ReadSequenceHeader(obus.sliced(at, size));
        at += size;
    }
    return std::nullopt;
}
