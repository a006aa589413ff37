/*
 * Keeps a private duplicate of a file descriptor so that later calls can read from it or copy from
 * it by offset. Share makes the duplicate, and the destructor closes it. Read returns one bounded
 * piece, and CopyInto streams a range into another file, keeping the result only if the whole
 * range arrived.
 */
#include "imaging/SourceFile.h"

#include "imaging/Platform.h"

#include <QFile>

#include <algorithm>

namespace {

// Read never returns more than this, and CopyInto reuses one buffer of this size for every piece.
constexpr qint64 pieceSize = 1 << 20;

} // namespace

std::shared_ptr<const CSourceFile> CSourceFile::Share(int fd) {
    const int own = os::DuplicateFile(fd);
    if (own < 0)
        return nullptr;
    return std::shared_ptr<const CSourceFile>(new CSourceFile(own));
}

CSourceFile::~CSourceFile() {
    os::CloseFile(fd);
}

QByteArray CSourceFile::Read(qint64 offset, qint64 length) const {
    // A negative length gives an empty array; a request for 3 MiB reads only the first MiB.
    QByteArray bytes(int(std::clamp<qint64>(length, 0, pieceSize)), Qt::Uninitialized);
    const qint64 got = os::ReadAt(fd, bytes.data(), bytes.size(), offset);
    // A failed read gives an empty array, and a short read near the file's end keeps only the
    // bytes that arrived.
    bytes.truncate(int(std::max<qint64>(got, 0)));
    return bytes;
}

bool CSourceFile::CopyInto(qint64 offset, qint64 length, const QString& target) const {
    bool whole = false;
    {
        // The file closes at the end of this block, before any incomplete target is removed below.
        QFile file(target);
        if (file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
            QByteArray piece(int(std::min(length, pieceSize)), Qt::Uninitialized);
            qint64 done = 0;
            while (done < length) {
                const qint64 want = std::min(length - done, pieceSize);
                // A short read, as at the end of the source, stops the copy, so the partly written
                // target is removed.
                if (os::ReadAt(fd, piece.data(), want, offset + done) != want ||
                    file.write(piece.constData(), want) != want)
                    break;
                done += want;
            }
            whole = done == length;
        }
    }
    // This also removes the target when it could not be opened.
    if (!whole)
        QFile::remove(target);
    return whole;
}
