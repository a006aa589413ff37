#pragma once

#include "model/Archive.h"

#include <QBuffer>

#include <functional>
#include <optional>

namespace fixtures {

inline QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

inline QByteArray Stored(const std::function<void(CArchive&)>& write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(buffer, CArchive::Store);
    write(ar);
    ar.Flush();
    return buffer.data();
}

// Runs read over the bytes; the failure's cause, or nothing when it succeeded.
// Succeeding also requires that every byte was consumed.
inline std::optional<CArchiveException::Cause>
LoadFailure(const QByteArray& bytes, const std::function<void(CArchive&)>& read,
            bool* consumedAll = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(buffer, CArchive::Load);
    try {
        read(ar);
    } catch (const CArchiveException& e) {
        return e.cause;
    }
    if (consumedAll) {
        try {
            ar.ReadU8();
            *consumedAll = false;
        } catch (const CArchiveException&) {
            *consumedAll = true;
        }
    }
    return std::nullopt;
}

} // namespace fixtures
