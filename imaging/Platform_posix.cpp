#include "imaging/Platform.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

} // namespace

int OpenForReading(const QString& path, int& error) {
    // Opened without blocking, so that a FIFO with no writer cannot hold the
    // program; checked on the descriptor itself, so that nothing can be
    // swapped in between.
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        ::close(fd);
        return -1;
    }
    // Reads from a regular file never block; the flag goes for the reader's sake.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    error = 0;
    return fd;
}

bool OpenRegularFile(QFile& file, const QString& path) {
    int error = 0;
    const int fd = OpenForReading(path, error);
    if (fd < 0)
        return false;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

int LockFile(const QString& path) {
    const int fd =
        ::open(Native(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    // Another process may have removed the file between the open and the lock,
    // leaving this one a lock on a file no longer there: the lock counts only
    // when the path still names the locked file.
    struct stat locked {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &locked) != 0 ||
        ::lstat(Native(path).constData(), &named) != 0 || locked.st_dev != named.st_dev ||
        locked.st_ino != named.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void CloseFile(int fd) {
    ::close(fd);
}

int DuplicateFile(int fd) {
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

qint64 ReadAt(int fd, char* data, qint64 size, qint64 offset) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, data + done, size_t(size - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool FileRemoved(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) != 0 || info.st_nlink == 0;
}

int CreateNewFile(const QString& path) {
    const int fd = ::open(Native(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

QStringList TempFolders() {
    const QString shared = QStringLiteral("/tmp");
    QStringList folders;
    const QString fromEnvironment = QFile::decodeName(qgetenv("TMPDIR"));
    struct stat info {};
    if (fromEnvironment.startsWith(u'/') &&
        ::stat(Native(fromEnvironment).constData(), &info) == 0 && S_ISDIR(info.st_mode))
        folders << QDir::cleanPath(fromEnvironment);
    if (!folders.contains(shared))
        folders << shared;
    return folders;
}

bool MakePrivateFolder(const QString& path) {
    // mkdir never follows a symbolic link planted at the name: it fails.
    return ::mkdir(Native(path).constData(), 0700) == 0;
}

bool NameTaken(const QString& path) {
    struct stat info {};
    return ::lstat(Native(path).constData(), &info) == 0;
}

bool IsRealFolder(const QString& path) {
    struct stat info {};
    return ::lstat(Native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsUsersPrivateFolder(const QString& path) {
    const QByteArray native = Native(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    return (info.st_mode & 0077) == 0 || ::chmod(native.constData(), 0700) == 0;
}

uint64_t UserId() {
    return ::getuid();
}

int32_t ProcessId() {
    return int32_t(::getpid());
}

std::optional<std::tm> LocalTime(std::time_t t) {
    std::tm local{};
    if (!::localtime_r(&t, &local))
        return std::nullopt;
    return local;
}

// On 2 MiB pages a buffer filled once costs a fraction of the page faults of
// 4 KiB ones, which dominate on some machines.
void AdviseHugePages(void* data, std::size_t size) {
    constexpr uintptr_t huge = 2 << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void ShareHeapsBetweenThreads() {
#ifdef __GLIBC__
    ::mallopt(M_ARENA_MAX, 2);
#endif
}

void LowerThreadPriority() {
    // On Linux a nice value belongs to the thread that sets it.
    constexpr int niceness = 1;
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, 0, std::min(now + niceness, 19));
}

} // namespace os
