#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class CSourceFile;
class QIODevice;

// Raised by archive readers and record code. Format errors (a wrong tag, a newer
// version, an unknown layer type, a picture file that cannot be made) are kept
// apart from data that simply ends too early.
class CArchiveException : public std::runtime_error {
public:
    enum Cause { Generic, EndOfFile };
    explicit CArchiveException(Cause cause, const char* what = "archive error")
        : std::runtime_error(what), cause(cause) {}
    Cause cause;
};

// A buffered, one-direction byte stream over a device, little-endian, in the
// encodings of the project file: strings with their length prefixes, counts,
// colours most significant byte first, booleans as one byte.
class CArchive {
public:
    enum Mode { Load, Store };
    static constexpr int DefaultBufferSize = 4096;

    CArchive(QIODevice& device, Mode mode, int bufferSize = DefaultBufferSize);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return mode == Load; }
    bool IsStoring() const { return mode == Store; }

    // Writes out what the buffer holds; throws Generic when the device refuses.
    void Flush();

    void Write(const void* data, qint64 size);
    // Reads exactly size bytes or throws EndOfFile.
    void Read(void* data, qint64 size);
    // Whether a loading archive has no byte left to read.
    bool AtEnd();
    // Reads length bytes, growing the result only as far as the data goes.
    QByteArray ReadBytes(uint64_t length) { return ReadBytesChecked(length); }

    void WriteU8(uint8_t v) { Write(&v, 1); }
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);
    void WriteU64(uint64_t v);
    void WriteI32(int32_t v) { WriteU32(uint32_t(v)); }
    void WriteF32(float v);
    void WriteBool(bool v) { WriteU8(v ? 1 : 0); }
    void WriteColor(uint32_t argb);
    void WriteString(const QString& s);
    void WriteCount(uint64_t n);

    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    uint64_t ReadU64();
    int32_t ReadI32() { return int32_t(ReadU32()); }
    float ReadF32();
    bool ReadBool() { return ReadU8() != 0; }
    uint32_t ReadColor();
    QString ReadString();
    uint64_t ReadCount();

    // A record's tag and version: a wrong tag or a version above maxVersion is a
    // format error. Returns the version read.
    void WriteHeader(uint8_t tag, uint16_t version);
    uint16_t ReadHeader(uint8_t tag, uint16_t maxVersion);

    // Streams length bytes between the archive and a device in pieces, so that
    // embedded pictures are never held whole in memory.
    void CopyFrom(QIODevice& source, uint64_t length);
    void CopyTo(QIODevice& target, uint64_t length);
    // Skips length bytes of a loading archive and gives where they begin in
    // its device, so that they can be copied out of its file later. Throws
    // Generic when the device ends before them, as CopyTo would; nothing, and
    // nothing skipped, for a device that can only be read in order.
    std::optional<qint64> SkipForLater(uint64_t length);

    // Where the pictures a self-contained project embeds are read from, by
    // picture key; unset, from their layers' store. A project written on
    // another thread names the files it was given, so that it never asks the
    // store, which belongs to the interface thread.
    std::function<std::optional<QString>(const QString& key)> embeddedPictureFile;
    // The file a loading archive reads, from its start, shared so that the
    // pictures it embeds are copied into the store after the project is read;
    // unset, they are copied as they are read.
    std::shared_ptr<const CSourceFile> pictureSource;

private:
    void FillBuffer();
    QByteArray ReadBytesChecked(uint64_t length);

    QIODevice& device;
    Mode mode;
    QByteArray buffer;
    qint64 bufferPos = 0; // next byte to read, or bytes waiting to be written
    qint64 bufferEnd = 0; // valid bytes when loading
};

// Single-byte text of older writers, in the Japanese Windows code page.
QString DecodeAnsiText(const QByteArray& bytes);
