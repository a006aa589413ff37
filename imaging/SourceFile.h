#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

// A file opened once, from which pieces are copied later, on other threads:
// the pictures a project embeds become store files this way after the project
// itself has been read. The file stays open for as long as anyone holds it,
// so a project saved over or removed meanwhile still gives the bytes it had.
class CSourceFile {
public:
    // Shares the file open at fd, which the caller keeps and closes as before;
    // nothing when no second descriptor can be made.
    static std::shared_ptr<const CSourceFile> Share(int fd);
    ~CSourceFile();
    CSourceFile(const CSourceFile&) = delete;
    CSourceFile& operator=(const CSourceFile&) = delete;

    // Up to length bytes from offset, at most a mebibyte (enough for a
    // picture's header); fewer where the file ends.
    QByteArray Read(qint64 offset, qint64 length) const;
    // Writes the length bytes from offset into the existing file at target,
    // in pieces. A file that cannot be written whole is removed.
    bool CopyInto(qint64 offset, qint64 length, const QString& target) const;

private:
    explicit CSourceFile(int fd) : fd(fd) {}
    int fd;
};
