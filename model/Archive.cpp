/*
 * Implements the project file's byte stream over a QIODevice, one direction per archive. Every
 * typed read and write goes through Read and Write, which share one buffer and bypass it for
 * pieces at least as large as the buffer. Numbers are little-endian, while colours are most
 * significant byte first. Strings and counts carry variable-length prefixes behind 0xFF markers,
 * and lengths taken from the data are consumed in 64 KiB pieces, so a forged size cannot force a
 * large allocation. The copy and skip helpers move embedded picture data between the archive and
 * other devices without holding it whole.
 */
#include "model/Archive.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Strings and pictures are read in pieces of this size, so that a forged
// length cannot make the reader allocate more than the data that is there.
constexpr qint64 PieceSize = 65536;

// Byte i takes bits 8i to 8i+7, so the uint16_t 0x1234 is written as 34 12.
template <class T> void PutLittleEndian(CArchive& ar, T v) {
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = uint8_t(v >> (8 * i));
    ar.Write(bytes, sizeof(T));
}

template <class T> T GetLittleEndian(CArchive& ar) {
    uint8_t bytes[sizeof(T)];
    ar.Read(bytes, sizeof(T));
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= T(bytes[i]) << (8 * i);
    return v;
}

// Each pair of bytes is one UTF-16 unit, low byte first; an odd trailing byte is dropped by the
// halved size, and surrogate pairs pass through as two units.
QString DecodeUtf16(const QByteArray& littleEndianUnits) {
    QString text(littleEndianUnits.size() / 2, Qt::Uninitialized);
    const auto* bytes = reinterpret_cast<const uint8_t*>(littleEndianUnits.constData());
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
    return text;
}

} // namespace

// The buffer is never smaller than 16 bytes, whatever size is asked for.
CArchive::CArchive(QIODevice& device, Mode mode, int bufferSize)
    : device(device), mode(mode), buffer(std::max(bufferSize, 16), Qt::Uninitialized) {}

CArchive::~CArchive() = default;

void CArchive::Flush() {
    Q_ASSERT(IsStoring());
    // A device that takes fewer bytes than asked counts as a failure; the buffer is emptied only
    // after a complete write.
    if (bufferPos > 0 && device.write(buffer.constData(), bufferPos) != bufferPos)
        throw CArchiveException(CArchiveException::Generic, "cannot write");
    bufferPos = 0;
}

void CArchive::Write(const void* data, qint64 size) {
    Q_ASSERT(IsStoring());
    const char* bytes = static_cast<const char*>(data);
    // Pieces larger than the buffer (embedded pictures) go to the device directly.
    if (size >= buffer.size()) {
        // Buffered bytes go out first, so the direct write lands after them and the device sees
        // the bytes in the order of the calls. With a 4096-byte buffer, writing 5000 bytes flushes
        // what is pending and writes all 5000 at once, while writing 100 only copies them into the
        // buffer.
        Flush();
        if (device.write(bytes, size) != size)
            throw CArchiveException(CArchiveException::Generic, "cannot write");
        return;
    }
    while (size > 0) {
        // A full buffer is emptied before the next piece is copied, so a piece that crosses the
        // buffer's end is split across two flushes.
        if (bufferPos == buffer.size())
            Flush();
        const qint64 piece = std::min(size, qint64(buffer.size()) - bufferPos);
        std::memcpy(buffer.data() + bufferPos, bytes, size_t(piece));
        bufferPos += piece;
        bytes += piece;
        size -= piece;
    }
}

void CArchive::FillBuffer() {
    const qint64 got = device.read(buffer.data(), buffer.size());
    // Both an error and a read of zero bytes end the data.
    if (got <= 0)
        throw CArchiveException(CArchiveException::EndOfFile, "unexpected end of data");
    bufferPos = 0;
    bufferEnd = got;
}

void CArchive::Read(void* data, qint64 size) {
    Q_ASSERT(IsLoading());
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        // Only an empty buffer allows the direct read, because buffered bytes must be delivered
        // first to keep the order. The device may return fewer bytes than asked; the loop goes on
        // with the rest.
        if (bufferPos == bufferEnd && size >= buffer.size()) {
            // Large pieces are read straight into place.
            const qint64 got = device.read(bytes, size);
            if (got <= 0)
                throw CArchiveException(CArchiveException::EndOfFile, "unexpected end of data");
            bytes += got;
            size -= got;
            continue;
        }
        if (bufferPos == bufferEnd)
            FillBuffer();
        const qint64 piece = std::min(size, bufferEnd - bufferPos);
        std::memcpy(bytes, buffer.constData() + bufferPos, size_t(piece));
        bufferPos += piece;
        bytes += piece;
        size -= piece;
    }
}

bool CArchive::AtEnd() {
    Q_ASSERT(IsLoading());
    if (bufferPos < bufferEnd)
        return false;
    // To learn whether data is left, the next block is read into the buffer, where the following
    // Read finds it; a read error counts as the end.
    const qint64 got = device.read(buffer.data(), buffer.size());
    bufferPos = 0;
    bufferEnd = std::max<qint64>(got, 0);
    return bufferEnd == 0;
}

void CArchive::WriteU16(uint16_t v) {
    PutLittleEndian(*this, v);
}

void CArchive::WriteU32(uint32_t v) {
    PutLittleEndian(*this, v);
}

void CArchive::WriteU64(uint64_t v) {
    PutLittleEndian(*this, v);
}

uint8_t CArchive::ReadU8() {
    return GetLittleEndian<uint8_t>(*this);
}

uint16_t CArchive::ReadU16() {
    return GetLittleEndian<uint16_t>(*this);
}

uint32_t CArchive::ReadU32() {
    return GetLittleEndian<uint32_t>(*this);
}

uint64_t CArchive::ReadU64() {
    return GetLittleEndian<uint64_t>(*this);
}

void CArchive::WriteF32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteU32(bits);
}

float CArchive::ReadF32() {
    const uint32_t bits = ReadU32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Unlike numbers, colours are written most significant byte first: 0x80FF0000 becomes 80 FF 00 00.
void CArchive::WriteColor(uint32_t argb) {
    const uint8_t bytes[4] = {uint8_t(argb >> 24), uint8_t(argb >> 16), uint8_t(argb >> 8),
                              uint8_t(argb)};
    Write(bytes, 4);
}

uint32_t CArchive::ReadColor() {
    uint8_t b[4];
    Read(b, 4);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// Lengths: one byte below 0xFF, then 16, 32 and 64 bits behind 0xFF markers.
void CArchive::WriteString(const QString& s) {
    // The writer always uses the wide form: 0xFF, then 0xFFFE, then the unit count. "abc" gives FF
    // FE FF 03 followed by six bytes; 300 units give FF FE FF FF 2C 01 followed by 600 bytes.
    const uint64_t length = uint64_t(s.size());
    WriteU8(0xFF);
    WriteU16(0xFFFE);
    if (length < 0xFF) {
        WriteU8(uint8_t(length));
    } else {
        WriteU8(0xFF);
        if (length < 0xFFFE) {
            WriteU16(uint16_t(length));
        } else {
            WriteU16(0xFFFF);
            if (length < 0xFFFFFFFF) {
                WriteU32(uint32_t(length));
            } else {
                WriteU32(0xFFFFFFFF);
                WriteU64(length);
            }
        }
    }
    // The count above is in UTF-16 units, not characters: a character outside the basic plane
    // takes two units.
    for (QChar c : s)
        WriteU16(c.unicode());
}

QString CArchive::ReadString() {
    // A first byte below 0xFF is the whole length of a single-byte string.
    const uint8_t first = ReadU8();
    if (first < 0xFF)
        return DecodeAnsiText(ReadBytesChecked(first));
    uint16_t word = ReadU16();
    // A word of 0xFFFE after the first marker means UTF-16 text; any other word is either the
    // length of a single-byte string or the 0xFFFF marker for a longer one.
    const bool wide = word == 0xFFFE;
    uint64_t length = 0;
    if (wide) {
        const uint8_t shortLength = ReadU8();
        if (shortLength < 0xFF)
            return DecodeUtf16(ReadBytesChecked(uint64_t(shortLength) * 2));
        word = ReadU16();
    }
    // From here both kinds share one length chain: a word, or behind 0xFFFF a double word, or
    // behind 0xFFFFFFFF a 64-bit length.
    if (word != 0xFFFF) {
        length = word;
    } else {
        const uint32_t dword = ReadU32();
        length = dword != 0xFFFFFFFF ? dword : ReadU64();
    }
    if (!wide)
        return DecodeAnsiText(ReadBytesChecked(length));
    // No data holds that many units: it ends first, as any other cut-short
    // length does.
    if (length > uint64_t(std::numeric_limits<qsizetype>::max() / 2))
        throw CArchiveException(CArchiveException::EndOfFile, "unexpected end of data");
    return DecodeUtf16(ReadBytesChecked(length * 2));
}

// Grows only as far as the data actually goes, whatever length was claimed.
QByteArray CArchive::ReadBytesChecked(uint64_t length) {
    QByteArray bytes;
    // Each pass grows the result by at most 64 KiB and fills it before growing again, so a claimed
    // length of 4 GiB over 10 bytes of data fails with EndOfFile after a single 64 KiB allocation.
    while (length > 0) {
        const qint64 piece = qint64(std::min<uint64_t>(length, PieceSize));
        const qsizetype at = bytes.size();
        bytes.resize(at + piece);
        Read(bytes.data() + at, piece);
        length -= uint64_t(piece);
    }
    return bytes;
}

void CArchive::WriteCount(uint64_t n) {
    // The count marker is 0xFFFF, so 65535 itself needs the longer form: 70000 is written FF FF 70
    // 11 01 00.
    if (n < 0xFFFF) {
        WriteU16(uint16_t(n));
        return;
    }
    WriteU16(0xFFFF);
    if (n < 0xFFFFFFFF) {
        WriteU32(uint32_t(n));
        return;
    }
    WriteU32(0xFFFFFFFF);
    WriteU64(n);
}

uint64_t CArchive::ReadCount() {
    const uint16_t word = ReadU16();
    if (word != 0xFFFF)
        return word;
    const uint32_t dword = ReadU32();
    return dword != 0xFFFFFFFF ? dword : ReadU64();
}

void CArchive::WriteHeader(uint8_t tag, uint16_t version) {
    WriteU8(tag);
    WriteU16(version);
}

uint16_t CArchive::ReadHeader(uint8_t tag, uint16_t maxVersion) {
    // The tag is checked before the version is read; a wrong tag and a too-new version are both
    // Generic errors, not EndOfFile.
    if (ReadU8() != tag)
        throw CArchiveException(CArchiveException::Generic, "unexpected record tag");
    const uint16_t version = ReadU16();
    if (version > maxVersion)
        throw CArchiveException(CArchiveException::Generic, "record version too new");
    return version;
}

void CArchive::CopyFrom(QIODevice& source, uint64_t length) {
    // The piece buffer is sized once, at no more than 64 KiB, and reused on every pass.
    QByteArray piece(int(std::min<uint64_t>(length, PieceSize)), Qt::Uninitialized);
    while (length > 0) {
        const qint64 want = qint64(std::min<uint64_t>(length, PieceSize));
        // The source must give each piece whole; a short read is a Generic error.
        if (source.read(piece.data(), want) != want)
            throw CArchiveException(CArchiveException::Generic, "picture file ends early");
        Write(piece.constData(), want);
        length -= uint64_t(want);
    }
}

void CArchive::CopyTo(QIODevice& target, uint64_t length) {
    QByteArray piece(int(std::min<uint64_t>(length, PieceSize)), Qt::Uninitialized);
    while (length > 0) {
        const qint64 want = qint64(std::min<uint64_t>(length, PieceSize));
        try {
            // Any failure to read, including the end of data, is turned into Generic here.
            Read(piece.data(), want);
        } catch (const CArchiveException&) {
            // A picture cut short is a damaged file, not merely a short one.
            throw CArchiveException(CArchiveException::Generic, "picture data ends early");
        }
        if (target.write(piece.constData(), want) != want)
            throw CArchiveException(CArchiveException::Generic, "cannot write picture file");
        length -= uint64_t(want);
    }
}

std::optional<qint64> CArchive::SkipForLater(uint64_t length) {
    Q_ASSERT(IsLoading());
    // A device that can only be read in order cannot be returned to later, so nothing is skipped
    // and the archive's position stays where it was.
    if (device.isSequential())
        return std::nullopt;
    const qint64 buffered = bufferEnd - bufferPos;
    // The device has already been read past the buffered bytes, so the archive's own position is
    // the device position minus what is still buffered: a device at 8192 with 1000 buffered bytes
    // gives 7192.
    const qint64 start = device.pos() - buffered;
    if (length > uint64_t(std::max<qint64>(device.size() - start, 0)))
        throw CArchiveException(CArchiveException::Generic, "picture data ends early");
    // A skip that fits in the buffer only moves the read position. Otherwise the device seeks past
    // the data and the buffer is emptied, so the next Read refills from the new place.
    if (qint64(length) <= buffered) {
        bufferPos += qint64(length);
        return start;
    }
    if (!device.seek(start + qint64(length)))
        throw CArchiveException(CArchiveException::Generic, "cannot skip picture data");
    bufferPos = bufferEnd = 0;
    return start;
}

QString DecodeAnsiText(const QByteArray& bytes) {
    // "windows-31j" is the Japanese Windows code page; where Qt offers no such codec, the local
    // 8-bit encoding is used instead.
    QStringDecoder decoder("windows-31j");
    if (!decoder.isValid())
        return QString::fromLocal8Bit(bytes);
    return decoder.decode(bytes);
}
